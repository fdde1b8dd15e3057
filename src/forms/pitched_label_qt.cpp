#include "forms/pitched_label_qt.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

#include "forms/label_lines.h"

namespace forms {

namespace {

QStringList Lines(const QString& text) {
    QStringList lines;
    for (const std::u16string& line : LabelLines(text.toStdU16String()))
        lines.push_back(QString::fromStdU16String(line));
    return lines;
}

}  // namespace

PitchedLabel::PitchedLabel(const QString& text, int pitch, int room, QWidget* parent)
    : QLabel(text, parent), pitch_(pitch), room_(std::max(1, room)) {}

QSize PitchedLabel::TextSize() const {
    const QFontMetrics metrics(font());
    int width = 0;
    const QStringList lines = Lines(text());
    for (const QString& line : lines)
        width = std::max(width, std::min(metrics.horizontalAdvance(line), room_));
    return {width, static_cast<int>(lines.size()) * pitch_};
}

void PitchedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Qt::black);
    // The baseline splits the pitch as the font splits its cell between ascent and descent,
    // so that no descender falls off the bottom of a one-line label.
    const QFontMetrics metrics(font());
    int baseline = pitch_ * metrics.ascent() / std::max(1, metrics.ascent() + metrics.descent());
    for (const QString& line : Lines(text())) {
        const int width = metrics.horizontalAdvance(line);
        painter.save();
        // Lines start at x = 0, so the squeeze leaves their start in place.
        if (width > room_) painter.scale(static_cast<double>(room_) / width, 1.0);
        painter.drawText(0, baseline, line);
        painter.restore();
        baseline += pitch_;
    }
}

}  // namespace forms
