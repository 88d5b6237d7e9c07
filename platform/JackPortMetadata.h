#pragma once

#include <jack/jack.h>

#include <string>

// The pretty names of JACK ports, kept in the server's metadata: what patchbays show people
// beside a port's own name, which stays the name that connections are made by.
namespace JackPortMetadata {

// Gives a port of the client's own its pretty name; false when the server refuses.
bool SetPrettyName(jack_client_t *client, const jack_port_t *port, const std::string &name);
// Takes it back, so that no later port is shown under it.
void RemovePrettyName(jack_client_t *client, const jack_port_t *port);
// The pretty name of the port of that name; empty when it has none or is not there.
std::string PrettyName(jack_client_t *client, const std::string &port);
// Whether a change that the server tells of, of the property with this key, may be one of a
// pretty name: null stands for all of a subject's properties.
bool MayBePrettyName(const char *key);

} // namespace JackPortMetadata
