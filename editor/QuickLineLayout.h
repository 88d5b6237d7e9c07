#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QStringView>

#include <array>
#include <vector>

// Lays out a short line of text as one run of glyphs without shaping it: the glyphs and
// advances of a font's printable ASCII characters and of the minus sign are looked up once,
// and a line of them is laid out by adding up advances. A line with any other character is
// left to the painter's own layout.
class TQuickLineLayout {
public:
    // Lays the text out from x = 0 on its baseline, leaving off the glyphs past the width.
    // False when the text has a character that this layout does not hold.
    bool Lay(const QFont &font, QStringView text, qreal width);

    // The glyphs of the last line laid out, and the width that they take.
    const QGlyphRun &Run() const { return m_run; }
    qreal Width() const { return m_width; }
    qreal Ascent() const { return m_ascent; }
    qreal Height() const { return m_height; }

private:
    static constexpr char16_t FirstHeld = u' ';
    static constexpr char16_t LastHeld = u'~';
    static constexpr std::size_t HeldCount = LastHeld - FirstHeld + 1;
    static constexpr char16_t MinusSign = u'\u2212';

    struct TGlyph {
        quint32 Index = 0;
        qreal Advance = 0;
    };

    void Prepare(const QFont &font);
    const TGlyph *Find(QChar character) const;

    QFont m_font;
    bool m_prepared = false;
    std::array<TGlyph, HeldCount> m_glyphs{};
    TGlyph m_minus;
    qreal m_ascent = 0;
    qreal m_height = 0;
    std::vector<quint32> m_indexes;
    std::vector<QPointF> m_positions;
    QGlyphRun m_run;
    qreal m_width = 0;
};
