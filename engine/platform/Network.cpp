/*
 * Reduces the platform's address list to one record per interface name, then calls the network
 * reachable if one of those records passes a simple test. IsReachable asks the override first, so
 * while one is set the platform is not queried at all. The shared state is two process-wide
 * atomics: the override and a flag that limits the failure warning to once.
 */
#include "engine/platform/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace eng {

namespace {
// -1: no override, 0: unreachable, 1: reachable.
std::atomic<int> g_override{-1};
std::atomic<bool> g_warned{false};
}  // namespace

void Network::SetOverride(std::optional<bool> reachable) {
    g_override = reachable ? (*reachable ? 1 : 0) : -1;
}

std::optional<bool> Network::override() {
    const int v = g_override;
    if (v < 0) return std::nullopt;
    return v == 1;
}

std::vector<Network::Interface> Network::ListInterfaces() {
    std::vector<Interface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        if (!g_warned.exchange(true))
            log::Warning("Network: cannot list interfaces ({}); treating the network as unreachable",
                         std::strerror(errno));
        return out;
    }
    // getifaddrs returns one entry per address, so an interface with IPv4 and IPv6 appears several
    // times; entries are merged by name, and a flag once set stays set.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        Interface* it = nullptr;
        for (auto& i : out)
            if (i.name == a->ifa_name) it = &i;
        if (!it) {
            out.push_back({});
            it = &out.back();
            it->name = a->ifa_name;
        }
        it->up = it->up || (a->ifa_flags & IFF_UP);
        it->running = it->running || (a->ifa_flags & IFF_RUNNING);
        it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK);
        // An entry may carry no address; its flags still count.
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            it->ipv4 = true;
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            // fe80::/10 fixes ten bits, so 0xc0 keeps the top two of the second byte: fe80 to febf
            // match, fec0 does not.
            const bool linkLocal =
                in6->sin6_addr.s6_addr[0] == 0xfe && (in6->sin6_addr.s6_addr[1] & 0xc0) == 0x80;
            if (!linkLocal) it->ipv6Routable = true;
        }
    }
    freeifaddrs(list);
    return out;
}

bool Network::ReachableFrom(const std::vector<Interface>& interfaces) {
    for (const Interface& i : interfaces)
        if (i.up && i.running && !i.loopback && (i.ipv4 || i.ipv6Routable)) return true;
    return false;
}

bool Network::IsReachable() {
    if (auto o = override()) return *o;
    return ReachableFrom(ListInterfaces());
}

}  // namespace eng
