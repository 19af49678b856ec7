#pragma once

#include <QLineEdit>
#include <optional>

namespace consumo {

// Single-line box for numbers. The number lives in the text; only what can
// form a number with `decimals` decimals in the locale can be typed. Without
// the focus it shows its own face, with thousands separators when asked.
class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(bool showSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double value READ value WRITE setValue USER true)

public:
    explicit TNumEdit(QWidget *parent = nullptr);

    void setAlignment(Qt::Alignment alignment);   // selects all when focused
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double value() const;
    void setValue(double value);

    // The value read digit by digit as a whole number (codes): none when it
    // has a fraction or does not fit 64 bits.
    std::optional<qint64> wholeValue() const;
    void setWholeValue(qint64 value);

    // Why the box cannot be left with its text: a number it cannot hold
    // exactly (beyond 2^53 without decimals, a fraction in a box without
    // decimals, more than 15 significant digits with decimals); empty when
    // it holds it. Shown beside the box when the focus is refused.
    QString refusal() const;
    bool isInRange() const;   // the range, and a number the box holds exactly
    QString faceText() const;   // what the box shows without the focus

signals:
    void outOfRange();   // focus left with the value outside the range
    void exited();       // focus left with a valid value

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QChar decimalSeparator();
    void handleKey(QKeyEvent *event);
    void handleFocusOut(QFocusEvent *event);
    QRect textLineRect() const;
    bool fitsWidth(const QString &text) const;

    quint8 m_decimals = 2;
    bool m_showSeparator = true;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_focusFromMouse = false;
    bool m_reclaimingFocus = false;
    bool m_focusParked = false;   // focus left with the window or for a popup
};

} // namespace consumo
