#pragma once

#include <QLabel>
#include <QSize>

namespace forms {

// A label that keeps QLabel's text for whoever reads it (assistive technology, tests), and
// lays its lines out at a fixed pitch: the em of the font, Lucida Console's line height, so
// a substitute font with more leading still puts every line on the caption drawn for it. A
// line wider than `room` pixels is drawn condensed horizontally, in the same font, just
// enough to end there.
class PitchedLabel final : public QLabel {
public:
    PitchedLabel(const QString& text, int pitch, int room, QWidget* parent);

    // The box the text takes: its widest line (at most the room) by its lines times the pitch.
    QSize TextSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int pitch_;
    int room_;  // pixels from the label's left edge to where its lines must have ended
};

}  // namespace forms
