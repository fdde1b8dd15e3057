#!/usr/bin/env bash
# Regenerates Velmora's binary artwork from the sources in art/:
#
#   main.bmp, about.bmp          window backgrounds (8-bit BMP with a palette,
#                                RLE8, bottom-up)
#   velmora.ico                  application icon, ten images
#   icon/300NN.ico-image         the same ten images, one file per resource id
#   icon/group.bin               RT_GROUP_ICON directory for them
#   hand.cur                     link cursor, three images
#   assets-version               the version the title lines name
#
# The outputs are committed, so building Velmora needs none of the tools
# used here: ImageMagick 6, icoutils and python3 (standard library only).
#
# Usage: ./make_assets.sh [--preview DIR]
#   --preview DIR  also write PNG renderings to DIR, including the main
#                  window with sample text where the program draws it.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ART=$HERE/art
# /usr/bin/convert is named explicitly: another "convert" may come first
# in PATH.
CONVERT=${CONVERT:-/usr/bin/convert}
ICOTOOL=${ICOTOOL:-icotool}
PY=${PYTHON:-python3}
FONTS=/usr/share/fonts/truetype/dejavu
BOLD=$FONTS/DejaVuSans-Bold.ttf
MONO=$FONTS/DejaVuSansMono.ttf

# The title lines name the version that project() in the top CMakeLists.txt gives; the
# configure checks assets-version against it, so pictures of an older version do not ship.
VERSION=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\) .*/\1/p' "$HERE/../CMakeLists.txt")
NAME="Velmora $VERSION"
TITLE="STARSAT 4200 / 4000  ·  $NAME"

# Colours shared by the window chrome and the icon.
BORDER='#0e2a44'
BODY='#eef3f7'
BAND_LEFT='#174a7c'       # header/footer gradient: deep blue at the left,
BAND_RIGHT='#178593'      # teal at the right,
BAND_LOW='#103a66'        # a little darker at the bottom.
SEAM='#0b2640'
TILE_RIM='#0c2942'
TILE_TOP='#1d5c98'
TILE_LOW='#15878f'
TILE_FLAT='#197294'       # their middle, for 16-colour images

WORK=
PREVIEW=

die() { echo "make_assets.sh: $*" >&2; exit 1; }
usage_error() { echo "usage: make_assets.sh [--preview DIR]" >&2; exit 2; }
step() { echo "== $*"; }

check_tools() {
  "$CONVERT" -version | grep -q 'ImageMagick 6' ||
    die "$CONVERT is not ImageMagick 6"
  command -v "$ICOTOOL" >/dev/null || die "icotool (icoutils) not found"
  command -v "$PY" >/dev/null || die "python3 not found"
  local f
  for f in DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf; do
    [[ -f $FONTS/$f ]] || die "font $FONTS/$f missing (fonts-dejavu-core)"
  done
}

# ImageMagick's security policy forbids -draw @file, so MVG files are
# passed as text.  Optional NAME=VALUE pairs fill @NAME@ placeholders.
mvg() {
  local name=$1 text
  text=$(<"$ART/$name")
  shift
  local pair
  for pair in "$@"; do
    text=${text//@${pair%%=*}@/${pair#*=}}
  done
  [[ $text != *@[A-Z_]*@* ]] || die "unfilled placeholder in $name"
  printf '%s' "$text"
}

text_width() {  # font size text
  "$CONVERT" -font "$1" -pointsize "$2" label:"$3" -format %w info:
}

# --- icon ------------------------------------------------------------------

# Rounded tile at SIZE px, INSET px from the edge, with a rim exactly RIM
# pixels wide, filled with a gradient from TOP to LOW.  Stroke centres sit
# on pixel centres, so the rim is sharp at every size.
tile_mvg() {
  local size=$1 inset=$2 rim=$3 top=$4 low=$5
  "$PY" - "$size" "$inset" "$rim" "$TILE_RIM" "$top" "$low" <<'EOF'
import sys
size, inset, rim = (int(v) for v in sys.argv[1:4])
edge, top, low = sys.argv[4:7]
c = inset + (rim - 1) / 2
far = size - 1 - c
r = size * 0.19
print(f"""push defs
push gradient tile linear 0,0 {size},{size}
stop-color '{top}' 0
stop-color '{low}' 1
pop gradient
pop defs
stroke '{edge}'
stroke-width {rim}
fill 'url(#tile)'
roundrectangle {c:g},{c:g} {far:g},{far:g} {r:g},{r:g}""")
EOF
}

# Icon at SIZE from the vector motif.  TOP and LOW default to the tile
# gradient; 16-colour images pass one flat colour, because three palette
# entries cannot draw a gradient without visible bands or dither noise.
icon_vector() {
  local size=$1 inset=$2 rim=$3 out=$4 top=${5:-$TILE_TOP} low=${6:-$TILE_LOW}
  local scale
  scale=$("$PY" -c "print($size / 128)")
  "$CONVERT" -size "${size}x${size}" xc:none \
    -draw "$(tile_mvg "$size" "$inset" "$rim" "$top" "$low")" \
    -draw "affine $scale,0,0,$scale,0,0
$(mvg icon.mvg)" \
    "PNG32:$out"
}

# The hand-pixelled 16 px icon; an optional tile colour replaces the
# gradient, as for the vector sizes.
icon_pixelled() {
  local out=$1 src=$ART/icon-16.txt
  [[ -z ${2:-} ]] || src+=",b=$2"
  "$PY" "$HERE/make_assets.py" pixmap "$src" "$WORK/icon16.pam"
  "$CONVERT" "$WORK/icon16.pam" "PNG32:$out"
}

# Palette version of an icon image.  Palette icons only have on/off
# transparency, so alpha is cut at 50% first.  icotool spends one palette
# entry on the transparent pixels, hence COLOURS-1 opaque colours; the
# transparent area is painted in the rim colour meanwhile so it does not
# steal a palette slot of its own.
quantise() {
  local in=$1 colours=$2 out=$3
  "$CONVERT" "$in" -channel A -threshold 50% +channel -write mpr:cut \
    -background "$TILE_RIM" -alpha remove -alpha off \
    -dither None -colors "$((colours - 1))" \
    \( mpr:cut -alpha extract \) -compose CopyOpacity -composite \
    "PNG32:$out"
}

build_icon() {
  step "icon"
  icon_vector 128 4 2 "$WORK/i128.png"
  icon_vector 48 1 1 "$WORK/i48.png"
  icon_vector 32 0 1 "$WORK/i32.png"
  icon_pixelled "$WORK/i16.png"
  icon_vector 48 1 1 "$WORK/f48.png" "$TILE_FLAT" "$TILE_FLAT"
  icon_vector 32 0 1 "$WORK/f32.png" "$TILE_FLAT" "$TILE_FLAT"
  icon_pixelled "$WORK/f16.png" "$TILE_FLAT"
  local s
  for s in 48 32 16; do
    quantise "$WORK/f$s.png" 16 "$WORK/q4_$s.png"
    quantise "$WORK/i$s.png" 256 "$WORK/q8_$s.png"
  done
  # Resource ids 30001..30010 follow this order; make_assets.py split
  # checks it and fails if icotool fell back to a deeper format.
  "$ICOTOOL" -c -o "$HERE/velmora.ico" \
    -b 4 "$WORK/q4_48.png" -b 4 "$WORK/q4_32.png" -b 4 "$WORK/q4_16.png" \
    -b 8 "$WORK/q8_48.png" -b 8 "$WORK/q8_32.png" -b 8 "$WORK/q8_16.png" \
    -b 32 "$WORK/i128.png" -b 32 "$WORK/i48.png" -b 32 "$WORK/i32.png" \
    -b 32 "$WORK/i16.png"
  "$ICOTOOL" -l "$HERE/velmora.ico"
  rm -rf "$HERE/icon"
  "$PY" "$HERE/make_assets.py" split "$HERE/velmora.ico" "$HERE/icon"
  # The desktop's icon theme takes the full-colour images as PNGs, one folder per size.
  local index_size index size
  for index_size in 7:128 8:48 9:32 10:16; do
    index=${index_size%%:*} size=${index_size##*:}
    mkdir -p "$HERE/hicolor/${size}x${size}"
    "$ICOTOOL" -x -i "$index" "$HERE/velmora.ico" -o "$HERE/hicolor/${size}x${size}/velmora.png"
  done
}

# --- windows ---------------------------------------------------------------

# Horizontal band in the header gradient: WIDTHxHEIGHT at +X+Y.
band() {
  local w=$1 h=$2
  printf '%s\n' \( -size "${w}x${h}" xc: -sparse-color barycentric \
    "0,0 $BAND_LEFT $((w - 1)),0 $BAND_RIGHT 0,$((h - 1)) $BAND_LOW" \)
}

# Window background HEIGHT px tall: 1 px border, header band with icon,
# title and close mark, light body, slim footer band; BODY_MVG on top,
# then any further ImageMagick operations given after it.
# The window is one column narrower than the picture, so the right
# border is doubled at x=438 and x=439 and shows either way.
render_window() {
  local out=$1 height=$2 title=$3 body=$4
  shift 4
  local footer_top=$((height - 25))     # seam row; band below it
  local -a header footer
  mapfile -t header < <(band 437 28)
  mapfile -t footer < <(band 437 $((height - 2 - footer_top)))
  "$CONVERT" -size "440x$height" "xc:$BORDER" \
    -fill "$BODY" -draw "rectangle 1,30 437,$((footer_top - 1))" \
    "${header[@]}" -geometry +1+1 -composite \
    "${footer[@]}" -geometry "+1+$((footer_top + 1))" -composite \
    -fill "$SEAM" -draw "rectangle 1,$footer_top 437,$footer_top" \
    "$WORK/i16.png" -geometry +7+7 -composite \
    -draw "$(mvg chrome.mvg)" \
    -font "$BOLD" -pointsize 13 -fill white -annotate +29+19 "$title" \
    -draw "$(mvg "$body" "${MVG_VARS[@]}")" \
    "$@" \
    "PNG24:$WORK/${out##*/}.png"
  # 256 colours of the picture's own, picked without dithering: the gradients are
  # gentle enough that neighbours share a colour for runs of several pixels, so
  # no band shows and run-length compression keeps each picture small. Every
  # Windows version draws such a bitmap with no help.
  "$CONVERT" "$WORK/${out##*/}.png" +dither -colors 256 -type Palette \
    -compress RLE "BMP3:$out"
  "$PY" "$HERE/make_assets.py" check-bmp "$out" 440 "$height"
}

build_windows() {
  step "window backgrounds"
  MVG_VARS=()
  render_window "$HERE/main.bmp" 254 "$TITLE" main.mvg
  MVG_VARS=("NAME=$NAME" "NAME_END=$((90 + $(text_width "$BOLD" 13 "$NAME")))")
  render_window "$HERE/about.bmp" 166 "$TITLE {About}" about.mvg \
    "$WORK/i48.png" -geometry +26+62 -composite
}

# --- cursor ----------------------------------------------------------------

build_cursor() {
  step "cursor"
  # Second 16 px image: same hand, a cool tint matching the window colours.
  "$PY" "$HERE/make_assets.py" cursor "$HERE/hand.cur" \
    "$ART/hand-32.txt" "$ART/hand-16.txt" \
    "$ART/hand-16.txt,X=#102438,W=#f4f8fc,g=#aac0d6"
  "$ICOTOOL" -l "$HERE/hand.cur"
  "$PY" "$HERE/make_assets.py" split-cursor "$HERE/hand.cur" "$HERE/pointer"
}

# --- preview ---------------------------------------------------------------

# PNGs for looking at the result; the main window gets sample text in the
# program's font where the program will draw it (text cells vertically
# centred in the name box y=56..76 and in the 19 px value lines).
write_preview() {
  local dir=$1
  step "preview in $dir"
  mkdir -p "$dir"
  "$CONVERT" "$HERE/main.bmp" "$dir/main.png"
  "$CONVERT" "$HERE/about.bmp" "$dir/about.png"
  local -a values=('BOOT V1.05 2011-03-02' 'MAIN V2.31 2012-11-20'
    'CAS 0.97 2012-10-04' 'DB-DEFAULT 3.0 2012-06-11'
    'USERDB 1.00 2012-11-21 (42 channels)')
  local -a draw=(-font "$MONO" -pointsize 19 -fill black
    -annotate +20+73 'STARSAT4200_V1.2.0.bin')
  local i
  for i in 0 1 2 3 4; do
    draw+=(-annotate "+148+$((108 + 19 * i))" "${values[i]}")
  done
  "$CONVERT" "$HERE/main.bmp" "${draw[@]}" "$dir/main-sample.png"
  "$ICOTOOL" -x -o "$dir" "$HERE/velmora.ico"
  "$ICOTOOL" -x -o "$dir" "$HERE/hand.cur"
}

main() {
  case ${1:-} in
    --preview) [[ -n ${2:-} && $# -eq 2 ]] || usage_error
               PREVIEW=$(realpath -m "$2") ;;
    -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
    '') ;;
    *) usage_error ;;
  esac
  [[ $VERSION =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] ||
    die "no version in project() of $HERE/../CMakeLists.txt"
  check_tools
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  build_icon          # first: the windows show the icon in their header
  build_windows
  build_cursor
  printf '%s\n' "$VERSION" >"$HERE/assets-version"
  [[ -z $PREVIEW ]] || write_preview "$PREVIEW"
  step "done"
}

main "$@"
