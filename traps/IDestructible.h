#pragma once
// IDestructible: the common entry by which something breaks a piece: a blast reaching a crate, a trap's
// lethal part striking a pane, another barrel's explosion chaining to this one. `host` is the scene object
// responsible (its position is where the break starts).
//
// Every break of any piece, whatever caused it, is reported once on onAnyDestruct with the piece and the
// cause, for the event log. Implementations are components; main thread only.
#include <string_view>

#include "engine/core/Event.h"

namespace eng {
class Component;
class GameObject;
}  // namespace eng

class IDestructible {
public:
    virtual ~IDestructible() = default;
    virtual void Destruct(eng::GameObject& host) = 0;

    // What broke a piece, as the event log writes it.
    static constexpr std::string_view kByBullet = "bullet";
    static constexpr std::string_view kByBlast = "blast";
    static constexpr std::string_view kByBody = "body";
    static constexpr std::string_view kByTrap = "trap";
    static eng::Event<eng::Component&, std::string_view> onAnyDestruct;
    // The cause of a Destruct from `host`: a blast when the host is an explosive, a trap's part otherwise.
    static std::string_view CauseOf(const eng::GameObject& host);
};
