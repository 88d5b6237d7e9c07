#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

class TSettingsBackend;

// The user's stored settings: text, integer and flag values in sections, and the part
// values directly under the program's key. Every read has a default and never fails; a write
// that fails raises ESettingsWriteError, and what was written before it stays written.
class TSettingsStore {
public:
    explicit TSettingsStore(TSettingsBackend &backend);
    ~TSettingsStore();
    TSettingsStore(const TSettingsStore &) = delete;
    TSettingsStore &operator=(const TSettingsStore &) = delete;

    void Open();
    void Close();
    bool IsOpen() const { return m_open; }
    // The writes from here to CommitBatch are stored together, all or none, in one
    // replacement of the stored place; closing before the commit stores none of them.
    void BeginBatch();
    // Raises ESettingsWriteError, naming the stored place and the reason, when none could be
    // stored.
    void CommitBatch();

    QString ReadString(const QString &section, const QString &name, const QString &defaultText);
    void WriteString(const QString &section, const QString &name, const QString &text);

    // Decimal text, or hexadecimal after 0x or 0X; anything else gives the default.
    int ReadInteger(const QString &section, const QString &name, int defaultValue);
    void WriteInteger(const QString &section, const QString &name, int value);

    // True when the stored integer is not 0.
    bool ReadBool(const QString &section, const QString &name, bool defaultValue);
    void WriteBool(const QString &section, const QString &name, bool value);

    // Raw byte values, such as a part's data block; the caller knows their size. The number of
    // bytes read into buffer: 0 when the value is missing, not raw bytes, or longer than the
    // buffer (then the buffer is left alone).
    std::size_t ReadBlock(const QString &name, std::span<std::uint8_t> buffer);
    void WriteBlock(const QString &name, std::span<const std::uint8_t> block);

    // "Part00" ... "Part16".
    static QString PartValueName(int slot);

private:
    TSettingsBackend &Backend();

    TSettingsBackend &m_backend;
    bool m_open = false;
};

// Opens the store for the scope it lives in and closes it however the scope ends.
class TSettingsSession {
public:
    explicit TSettingsSession(TSettingsStore &store) : m_store(store) { m_store.Open(); }
    ~TSettingsSession() { m_store.Close(); }
    TSettingsSession(const TSettingsSession &) = delete;
    TSettingsSession &operator=(const TSettingsSession &) = delete;

private:
    TSettingsStore &m_store;
};
