/*
 * Converts between the MIDI system setting and its text through one table, so both directions
 * agree on the spelling.
 */
#include "platform/MidiSystem.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<TMidiSystem, const char *>, 3> Texts{{
    {TMidiSystem::Automatic, "auto"},
    {TMidiSystem::Alsa, "alsa"},
    {TMidiSystem::Jack, "jack"},
}};
} // namespace

namespace MidiSystem {

QString Text(TMidiSystem system) {
    for (const auto &[each, text] : Texts)
        if (each == system)
            return QLatin1String(text);
    // A value outside the table gets the text of the first entry, auto.
    return QLatin1String(Texts.front().second);
}

std::optional<TMidiSystem> FromText(const QString &text) {
    // The whole text has to match: "ALSA" gives Alsa, but "alsa" with a trailing space gives
    // nothing.
    for (const auto &[each, name] : Texts)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return each;
    return std::nullopt;
}

} // namespace MidiSystem
