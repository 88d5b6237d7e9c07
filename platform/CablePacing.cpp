/*
 * Converts the pacing choice to and from text through one table, so both directions agree; reading
 * ignores case, so "AUTO" gives Automatic, and an unknown word gives no value.
 */
#include "platform/CablePacing.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<TCablePacing, const char *>, 3> Texts{{
    {TCablePacing::Automatic, "auto"},
    {TCablePacing::On, "on"},
    {TCablePacing::Off, "off"},
}};
} // namespace

namespace CablePacing {

QString Text(TCablePacing pacing) {
    for (const auto &[each, text] : Texts)
        if (each == pacing)
            return QLatin1String(text);
    // Reached only by a value that the table does not hold.
    return QLatin1String(Texts.front().second);
}

std::optional<TCablePacing> FromText(const QString &text) {
    for (const auto &[each, name] : Texts)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return each;
    return std::nullopt;
}

} // namespace CablePacing
