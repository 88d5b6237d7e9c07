/*
 * Keeps a port's pretty name as a plain-text property under the port's UUID, so reading one by
 * port name first looks up the port itself.
 */
#include "platform/JackPortMetadata.h"

#include <jack/metadata.h>
#include <jack/uuid.h>

#include <cstring>

namespace {
constexpr const char *PlainText = "text/plain";
} // namespace

bool JackPortMetadata::SetPrettyName(jack_client_t *client, const jack_port_t *port,
                                     const std::string &name) {
    // JACK returns 0 for success, hence the comparison.
    return jack_set_property(client, jack_port_uuid(port), JACK_METADATA_PRETTY_NAME, name.c_str(),
                             PlainText) == 0;
}

void JackPortMetadata::RemovePrettyName(jack_client_t *client, const jack_port_t *port) {
    jack_remove_property(client, jack_port_uuid(port), JACK_METADATA_PRETTY_NAME);
}

std::string JackPortMetadata::PrettyName(jack_client_t *client, const std::string &port) {
    const jack_port_t *found = jack_port_by_name(client, port.c_str());
    if (found == nullptr)
        return {};
    char *value = nullptr;
    char *type = nullptr;
    if (jack_get_property(jack_port_uuid(found), JACK_METADATA_PRETTY_NAME, &value, &type) != 0)
        return {};
    // A value of another type than text is no name to show.
    const bool isText = type == nullptr || *type == '\0' || std::strcmp(type, PlainText) == 0;
    // Copied into a string before the buffers go: JACK allocates value and type for the caller,
    // who must release both with jack_free.
    std::string name = isText && value != nullptr ? value : "";
    jack_free(value);
    jack_free(type);
    return name;
}

bool JackPortMetadata::MayBePrettyName(const char *key) {
    // The null test has to come first, since strcmp must not be given a null pointer.
    return key == nullptr || std::strcmp(key, JACK_METADATA_PRETTY_NAME) == 0;
}
