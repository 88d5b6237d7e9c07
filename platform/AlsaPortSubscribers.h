#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>

// Finds the new connections that read from one of this process's own ports on the ALSA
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

    // How many of the connections that read from the port now were not there when it was
    // asked the last time (the first time: all of them); 0 when the sequencer does not answer.
    int NewSubscribers();

private:
    struct TQuery;
    explicit TAlsaPortSubscribers(std::unique_ptr<TQuery> query);

    std::unique_ptr<TQuery> m_query;
    // The subscribers found the last time, as client and port.
    std::set<std::pair<int, int>> m_seen;
};
