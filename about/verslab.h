#pragma once

#include <QLabel>

class TVersionSource;

// The standard texts of the version information, in their order.
enum class TVersionResources {
    vrCompanyName,
    vrFileDescription,
    vrFileVersion,
    vrInternalName,
    vrLegalCopyright,
    vrOriginalFilename,
    vrProductName,
    vrProductVersion,
    vrComments,
};

// A label that shows one text of the program's version information, optionally behind a
// prefix. Its caption is computed whenever one of its properties changes.
class TVersionLabel : public QLabel {
    Q_OBJECT
public:
    explicit TVersionLabel(const TVersionSource &source, QWidget *owner = nullptr);

    TVersionResources VersionResource() const { return m_versionResource; }
    // Also sets the key and the prefix of the choice, even when it is the current one.
    void SetVersionResource(TVersionResources resource);

    const QString &VersionResourceKey() const { return m_versionResourceKey; }
    // A new key becomes the prefix as well.
    void SetVersionResourceKey(const QString &key);

    const QString &InfoPrefix() const { return m_infoPrefix; }
    void SetInfoPrefix(const QString &prefix);

    bool ShowInfoPrefix() const { return m_showInfoPrefix; }
    void SetShowInfoPrefix(bool show);

    const QString &LangCharset() const { return m_langCharset; }
    void SetLangCharset(const QString &langCharset);

    // While set, the label takes the size of its text.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);

private:
    void UpdateCaption();
    QString GetVersionText() const;

    const TVersionSource &m_source;
    TVersionResources m_versionResource = TVersionResources::vrFileVersion;
    QString m_versionResourceKey;
    QString m_infoPrefix;
    bool m_showInfoPrefix = false;
    QString m_langCharset;
    bool m_autoSize = false;
};
