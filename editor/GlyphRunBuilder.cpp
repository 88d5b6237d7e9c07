/*
 * Turns pieces of text into glyph indexes and positions that a painter can draw in a single call.
 * Begin empties both arrays and, for a new font, has Prepare fill the glyph table; Add looks
 * characters up there and appends to the arrays, and Run wraps them in a QGlyphRun. Begin has to
 * come first, since the table is empty until then.
 */
#include "editor/GlyphRunBuilder.h"

#include <QRawFont>

namespace {
// A glyph index of 0 is the font's mark for a character that it has no glyph for.
constexpr quint32 MissingGlyph = 0;
} // namespace

void TGlyphRunBuilder::Prepare(const QFont &font) {
    m_font = font;
    m_prepared = true;
    // Emptied before the lookup: if that fails, the early return leaves index 0 throughout, so
    // Find gives null and Add refuses the characters.
    m_glyphs.fill({});
    m_minus = {};
    const QRawFont raw = QRawFont::fromFont(font);
    m_run.setRawFont(raw);
    m_ascent = raw.ascent();
    m_height = raw.ascent() + raw.descent();
    std::array<QChar, HeldCount + 1> characters{};
    for (std::size_t offset = 0; offset < HeldCount; ++offset)
        characters[offset] = QChar(static_cast<char16_t>(FirstHeld + offset));
    // Goes behind the 95 characters from space to tilde, so that one lookup serves all 96.
    characters[HeldCount] = QChar(MinusSign);
    std::array<quint32, HeldCount + 1> indexes{};
    std::array<QPointF, HeldCount + 1> advances{};
    int count = static_cast<int>(indexes.size());
    if (!raw.isValid() ||
        !raw.glyphIndexesForChars(characters.data(), count, indexes.data(), &count) ||
        count != static_cast<int>(indexes.size()) ||
        !raw.advancesForGlyphIndexes(indexes.data(), advances.data(), count))
        return;
    for (std::size_t offset = 0; offset < HeldCount; ++offset)
        m_glyphs[offset] = {indexes[offset], advances[offset].x()};
    m_minus = {indexes[HeldCount], advances[HeldCount].x()};
}

void TGlyphRunBuilder::Begin(const QFont &font) {
    if (!m_prepared || font != m_font)
        Prepare(font);
    m_indexes.clear();
    m_positions.clear();
}

const TGlyphRunBuilder::TGlyph *TGlyphRunBuilder::Find(QChar character) const {
    const char16_t code = character.unicode();
    const TGlyph *glyph = nullptr;
    if (code >= FirstHeld && code <= LastHeld)
        glyph = &m_glyphs[code - FirstHeld];
    else if (code == MinusSign)
        glyph = &m_minus;
    return glyph && glyph->Index != MissingGlyph ? glyph : nullptr;
}

bool TGlyphRunBuilder::Add(QStringView text, qreal left, qreal width, qreal y,
                           Qt::Alignment horizontal) {
    const std::size_t first = m_indexes.size();
    qreal advance = 0;
    for (const QChar character : text) {
        const TGlyph *glyph = Find(character);
        if (!glyph) {
            // Takes back just this text's glyphs; what earlier calls added stays in the run.
            m_indexes.resize(first);
            m_positions.resize(first);
            return false;
        }
        if (advance + glyph->Advance > width)
            break;
        // A space only moves the next glyph on; drawing it would cost a glyph lookup.
        if (character != QLatin1Char(' ')) {
            m_indexes.push_back(glyph->Index);
            m_positions.emplace_back(left + advance, y);
        }
        advance += glyph->Advance;
    }
    // Moves this text by the room left over: with a width of 50 and an advance of 30, its glyphs
    // go 20 to the right.
    if (horizontal.testFlag(Qt::AlignRight))
        for (std::size_t index = first; index < m_positions.size(); ++index)
            m_positions[index].rx() += width - advance;
    return true;
}

const QGlyphRun &TGlyphRunBuilder::Run() {
    // setRawData does not copy: the run points into the two vectors.
    m_run.setRawData(m_indexes.data(), m_positions.data(), static_cast<int>(m_indexes.size()));
    return m_run;
}
