/*
 * Turns a line of text into glyph indexes and x positions from a table filled once per font. Lay
 * has Prepare refill the table when the font changes, then finds each character and adds up
 * advances. If the font cannot supply the table, it is left empty and any character makes Lay
 * return false.
 */
#include "editor/QuickLineLayout.h"

namespace {
// A glyph index of 0 is the font's mark for a character that it has no glyph for.
constexpr quint32 MissingGlyph = 0;
} // namespace

void TQuickLineLayout::Prepare(const QFont &font) {
    m_font = font;
    m_prepared = true;
    const QRawFont raw = QRawFont::fromFont(font);
    m_run.setRawFont(raw);
    m_ascent = raw.ascent();
    m_height = raw.ascent() + raw.descent();
    std::array<QChar, HeldCount + 1> characters{};
    for (std::size_t offset = 0; offset < HeldCount; ++offset)
        characters[offset] = QChar(static_cast<char16_t>(FirstHeld + offset));
    // Takes the extra last slot, so that one query covers it together with the ASCII characters.
    characters[HeldCount] = QChar(MinusSign);
    std::array<quint32, HeldCount + 1> indexes{};
    int count = static_cast<int>(indexes.size());
    std::array<QPointF, HeldCount + 1> advances{};
    if (!raw.isValid() ||
        !raw.glyphIndexesForChars(characters.data(), count, indexes.data(), &count) ||
        count != static_cast<int>(indexes.size()) ||
        !raw.advancesForGlyphIndexes(indexes.data(), advances.data(), count)) {
        m_glyphs.fill({});
        m_minus = {};
        return;
    }
    for (std::size_t offset = 0; offset < HeldCount; ++offset)
        m_glyphs[offset] = {indexes[offset], advances[offset].x()};
    m_minus = {indexes[HeldCount], advances[HeldCount].x()};
}

const TQuickLineLayout::TGlyph *TQuickLineLayout::Find(QChar character) const {
    const char16_t code = character.unicode();
    const TGlyph *glyph = nullptr;
    if (code >= FirstHeld && code <= LastHeld)
        glyph = &m_glyphs[code - FirstHeld];
    else if (code == MinusSign)
        glyph = &m_minus;
    return glyph && glyph->Index != MissingGlyph ? glyph : nullptr;
}

bool TQuickLineLayout::Lay(const QFont &font, QStringView text, qreal width) {
    if (!m_prepared || font != m_font)
        Prepare(font);
    m_indexes.clear();
    m_positions.clear();
    m_width = 0;
    for (const QChar character : text) {
        const TGlyph *glyph = Find(character);
        if (!glyph)
            return false;
        // Only whole glyphs are kept: with advances of 6 and a width of 20, three fit and the
        // fourth would reach 24.
        if (m_width + glyph->Advance > width)
            break;
        m_indexes.push_back(glyph->Index);
        m_positions.emplace_back(m_width, 0);
        m_width += glyph->Advance;
    }
    // The run refers to these vectors without copying them, so it is good only until the next call
    // of Lay.
    m_run.setRawData(m_indexes.data(), m_positions.data(), static_cast<int>(m_indexes.size()));
    return true;
}
