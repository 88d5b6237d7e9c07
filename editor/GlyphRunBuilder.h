#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QStringView>

#include <array>
#include <vector>

// Lays out short lines of plain text as one run of glyphs without shaping them: the glyphs
// and advances of a font's printable ASCII characters and of the minus sign are looked up once
// per font, and a line of them is laid out by adding up advances. A line with any other
// character is left to the painter's own layout. Under a flood every row of the MIDI monitor
// is new at each update, and shaping each cell anew costs more than the rest of the monitor.
class TGlyphRunBuilder {
public:
    // Starts a new run in the font.
    void Begin(const QFont &font);
    // Adds the text on the baseline at y, in the span of the given left and width, leaving
    // off the glyphs that do not fit. False, with nothing added, when the text has a character
    // that the builder does not hold.
    bool Add(QStringView text, qreal left, qreal width, qreal y, Qt::Alignment horizontal);
    bool IsEmpty() const { return m_indexes.empty(); }
    // The glyphs added since Begin; valid until the next Begin or Add.
    const QGlyphRun &Run();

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
};
