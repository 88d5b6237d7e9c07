/*
 * Composes a label's caption from one text of the version information. The setters build on each
 * other: a resource brings its key and its prefix, and a changed key is first used as the prefix
 * too. A caller who wants a prefix of its own therefore sets it after the other two. UpdateCaption
 * fetches the text through GetVersionText and then fits the label to it if auto size is on.
 */
#include "about/verslab.h"

#include "platform/VersionSource.h"

#include <array>

namespace {
struct TResourceText {
    const char *Key;
    const char *Prefix;
};

// Indexed by TVersionResources.
constexpr std::array<TResourceText, 9> kResourceTexts{{
    {"CompanyName", "Company Name:"},
    {"FileDescription", "File Description:"},
    {"FileVersion", "File Version:"},
    {"InternalName", "Internal Name:"},
    {"LegalCopyright", "Legal Copyright:"},
    {"OriginalFilename", "Original Filename:"},
    {"ProductName", "Product Name:"},
    {"ProductVersion", "Product Version:"},
    {"Comments", "Comments:"},
}};
} // namespace

// The source is kept by reference and must outlive the label. The resource is set last, although
// its field already holds that value, because this call fills in the key and the prefix.
TVersionLabel::TVersionLabel(const TVersionSource &source, QWidget *owner)
    : QLabel(owner), m_source(source) {
    setWordWrap(false);
    SetAutoSize(true);
    SetShowInfoPrefix(true);
    SetLangCharset(QStringLiteral("080904E4"));
    SetVersionResource(TVersionResources::vrFileVersion);
}

void TVersionLabel::SetVersionResource(TVersionResources resource) {
    m_versionResource = resource;
    // The enum value is the index, so both lists must keep the same order: vrProductVersion is 7
    // and gives "ProductVersion". at() throws for a value outside the table.
    const TResourceText &texts = kResourceTexts.at(static_cast<std::size_t>(resource));
    SetVersionResourceKey(QString::fromLatin1(texts.Key));
    SetInfoPrefix(QString::fromLatin1(texts.Prefix));
}

void TVersionLabel::SetVersionResourceKey(const QString &key) {
    if (key == m_versionResourceKey)
        return;
    m_versionResourceKey = key;
    SetInfoPrefix(key);
}

void TVersionLabel::SetInfoPrefix(const QString &prefix) {
    if (prefix == m_infoPrefix)
        return;
    m_infoPrefix = prefix;
    UpdateCaption();
}

void TVersionLabel::SetShowInfoPrefix(bool show) {
    if (show == m_showInfoPrefix)
        return;
    m_showInfoPrefix = show;
    UpdateCaption();
}

void TVersionLabel::SetLangCharset(const QString &langCharset) {
    if (langCharset == m_langCharset)
        return;
    m_langCharset = langCharset;
    UpdateCaption();
}

// Switching it off leaves the label at its present size.
void TVersionLabel::SetAutoSize(bool autoSize) {
    if (autoSize == m_autoSize)
        return;
    m_autoSize = autoSize;
    if (m_autoSize)
        adjustSize();
}

void TVersionLabel::UpdateCaption() {
    setText(GetVersionText());
    if (m_autoSize)
        adjustSize();
}

// Tells three failures apart: no version information at all, an entry that is there but empty, and
// an entry that cannot be found. The prefix goes in front of these messages too, as in "Version: <
// No Data Available >".
QString TVersionLabel::GetVersionText() const {
    QString text;
    if (!m_source.HasVersionInfo()) {
        text = QStringLiteral("< No Data Available >");
    } else if (const std::optional<QString> value =
                   m_source.Value(m_langCharset, m_versionResourceKey)) {
        text = value->isEmpty() ? QStringLiteral("No Version Info") : *value;
    } else {
        text = QStringLiteral("Error retrieving version info");
    }
    if (m_showInfoPrefix)
        text = m_infoPrefix + QLatin1Char(' ') + text;
    return text;
}
