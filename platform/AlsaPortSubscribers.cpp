/*
 * Looks up one port by client and port name on a sequencer handle of its own, then polls that
 * port's subscriber list and counts those missing from the poll before. Find does the lookup once
 * and stores the address as the root of the query; NewSubscribers only moves the index through it.
 * Unique pointers carry ALSA's own release functions, so an early return frees what was allocated.
 */
#include "platform/AlsaPortSubscribers.h"

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace {
template <class TInfo> using TOwned = std::unique_ptr<TInfo, void (*)(TInfo *)>;

// A failed allocation gives an empty pointer, which the callers test before use; the release
// function is not run for it.
template <class TInfo> TOwned<TInfo> Allocate(int (*allocate)(TInfo **), void (*release)(TInfo *)) {
    TInfo *info = nullptr;
    if (allocate(&info) < 0)
        info = nullptr;
    return TOwned<TInfo>(info, release);
}

using TSequencer = std::unique_ptr<snd_seq_t, int (*)(snd_seq_t *)>;

// A client of this process, or one whose process the kernel does not tell.
bool IsOwnProcess(const snd_seq_client_info_t *client) {
    const int pid = snd_seq_client_info_get_pid(client);
    return pid <= 0 || pid == getpid();
}

// The address of the only port of that name on a client of that name of this process.
std::optional<snd_seq_addr_t> FindPort(snd_seq_t *sequencer, const std::string &client,
                                       const std::string &port) {
    const auto clientInfo = Allocate(&snd_seq_client_info_malloc, &snd_seq_client_info_free);
    const auto portInfo = Allocate(&snd_seq_port_info_malloc, &snd_seq_port_info_free);
    if (!clientInfo || !portInfo)
        return std::nullopt;
    std::optional<snd_seq_addr_t> found;
    int matches = 0;
    // The query looks for the next number after the one held, so -1 starts the walk at client 0.
    // The port walk is reset in the same way for each matching client.
    snd_seq_client_info_set_client(clientInfo.get(), -1);
    while (snd_seq_query_next_client(sequencer, clientInfo.get()) >= 0) {
        if (snd_seq_client_info_get_name(clientInfo.get()) != client ||
            !IsOwnProcess(clientInfo.get()))
            continue;
        snd_seq_port_info_set_client(portInfo.get(),
                                     snd_seq_client_info_get_client(clientInfo.get()));
        snd_seq_port_info_set_port(portInfo.get(), -1);
        while (snd_seq_query_next_port(sequencer, portInfo.get()) >= 0)
            if (snd_seq_port_info_get_name(portInfo.get()) == port) {
                // Copied, because the address points into portInfo, which the next query
                // overwrites. The search goes on after a match so that a second one is noticed.
                found = *snd_seq_port_info_get_addr(portInfo.get());
                ++matches;
            }
    }
    if (matches != 1)
        return std::nullopt;
    return found;
}
} // namespace

// Members are destroyed in reverse order, so the query structure is freed before the sequencer
// closes.
struct TAlsaPortSubscribers::TQuery {
    TSequencer Sequencer;
    TOwned<snd_seq_query_subscribe_t> Subscribers;
};

std::unique_ptr<TAlsaPortSubscribers> TAlsaPortSubscribers::Find(const std::string &client,
                                                                 const std::string &port) {
    snd_seq_t *handle = nullptr;
    if (snd_seq_open(&handle, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
        return nullptr;
    auto query = std::make_unique<TQuery>(
        TQuery{TSequencer(handle, &snd_seq_close),
               Allocate(&snd_seq_query_subscribe_malloc, &snd_seq_query_subscribe_free)});
    snd_seq_set_client_name(handle, (client + " connections").c_str());
    const std::optional<snd_seq_addr_t> address = FindPort(handle, client, port);
    if (!address || !query->Subscribers)
        return nullptr;
    snd_seq_query_subscribe_set_root(query->Subscribers.get(), &*address);
    // The READ list holds the ports that receive from the root port; the WRITE list would hold
    // those that send to it.
    snd_seq_query_subscribe_set_type(query->Subscribers.get(), SND_SEQ_QUERY_SUBS_READ);
    snd_seq_query_subscribe_set_index(query->Subscribers.get(), 0);
    return std::unique_ptr<TAlsaPortSubscribers>(new TAlsaPortSubscribers(std::move(query)));
}

TAlsaPortSubscribers::TAlsaPortSubscribers(std::unique_ptr<TQuery> query)
    : m_query(std::move(query)) {}

TAlsaPortSubscribers::~TAlsaPortSubscribers() = default;

int TAlsaPortSubscribers::NewSubscribers() {
    std::set<std::pair<int, int>> now;
    snd_seq_query_subscribe_t *query = m_query->Subscribers.get();
    for (int index = 0;; ++index) {
        snd_seq_query_subscribe_set_index(query, index);
        // The sequencer answers an index past the last subscriber with an error (and a port
        // without subscribers at index 0 too).
        if (snd_seq_query_port_subscribers(m_query->Sequencer.get(), query) < 0)
            break;
        const snd_seq_addr_t *address = snd_seq_query_subscribe_get_addr(query);
        now.emplace(address->client, address->port);
        // Stops at the reported number of subscribers, which spares one request that would fail.
        if (index + 1 >= snd_seq_query_subscribe_get_num_subs(query))
            break;
    }
    int added = 0;
    for (const std::pair<int, int> &subscriber : now)
        if (!m_seen.contains(subscriber))
            ++added;
    // The new set replaces the old one, so a subscriber that was gone in one call and is back in
    // the next counts as new again. With {128:0} seen and {128:0, 130:1} now, the answer is 1.
    m_seen = std::move(now);
    return added;
}
