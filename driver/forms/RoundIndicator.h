/*
 * A small fixed-size widget that keeps one colour and paints itself with it.
 */
#pragma once
// The main form's round status light.
#include <QWidget>

#include <cstdint>

namespace quandrix {

class RoundIndicator : public QWidget {
    Q_OBJECT
public:
    explicit RoundIndicator(QWidget* parent = nullptr);
    // 0xRRGGBB
    void SetColour(std::uint32_t colour);
    std::uint32_t Colour() const { return colour_; }
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Starts red, so a first SetColour with red changes nothing.
    std::uint32_t colour_ = 0xFF0000;
};

} // namespace quandrix
