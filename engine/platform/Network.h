#pragma once
// Network reachability: whether the platform has any way out to a network.
//
// The answer is "reachable" when some interface other than loopback is up and running and carries an IPv4
// address or a routable (not link-local) IPv6 address, as listed by getifaddrs. It says nothing about the
// internet actually answering, which is all the game asks (it only gates offers that need a connection).
// Tests force an answer with SetOverride. Thread-safe; the override is process-wide.
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Network {
public:
    struct Interface {
        std::string name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool ipv4 = false;          // has an IPv4 address
        bool ipv6Routable = false;  // has an IPv6 address outside fe80::/10
    };

    static bool IsReachable();
    // Forces IsReachable's answer; nullopt returns to the platform's answer.
    static void SetOverride(std::optional<bool> reachable);
    static std::optional<bool> override();

    // The platform's interfaces (empty, with one warning, if they cannot be listed).
    static std::vector<Interface> ListInterfaces();
    // The rule above applied to a list.
    static bool ReachableFrom(const std::vector<Interface>& interfaces);
};

}  // namespace eng
