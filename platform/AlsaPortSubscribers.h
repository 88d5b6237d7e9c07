#pragma once

#include <memory>
#include <string>

// Counts the connections that read from one of this process's own ports on the ALSA
// sequencer, for a port library that tells nothing of them. It asks on a sequencer handle of
// its own, which it keeps open while it lives.
class TAlsaPortSubscribers {
public:
    // The port named port of the sequencer client named client that this process owns. Null
    // when the sequencer does not open, or when no such port, or more than one, is found.
    static std::unique_ptr<TAlsaPortSubscribers> Find(const std::string &client,
                                                      const std::string &port);
    ~TAlsaPortSubscribers();
    TAlsaPortSubscribers(const TAlsaPortSubscribers &) = delete;
    TAlsaPortSubscribers &operator=(const TAlsaPortSubscribers &) = delete;

    // How many connections read from the port now; 0 when the sequencer does not answer.
    int Count() const;

private:
    struct TQuery;
    explicit TAlsaPortSubscribers(std::unique_ptr<TQuery> query);

    std::unique_ptr<TQuery> m_query;
};
