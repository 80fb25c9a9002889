#pragma once
// IShell: a flying shell knows who fired it.

class Character;

class IShell {
public:
    virtual ~IShell() = default;
    // The character who fired the shell; none when it was never set or that character is gone.
    virtual void SetShellHost(Character* host) = 0;
    virtual Character* shellHost() const = 0;
};
