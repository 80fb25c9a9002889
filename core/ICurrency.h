#pragma once
// The two currencies of the game and the interface screens use to read and change the wallet.
enum class MoneyType { MainCurrency = 0, SecondoryCurrency = 1 };

class ICurrency {
public:
    virtual ~ICurrency() = default;
    // The balance of `type`, plus the money earned in the level being played when `sessionMoneys` is set.
    virtual int GetMoneys(bool sessionMoneys, MoneyType type) = 0;
    // Adds to the level's earnings (`countStageMoneys`) or to the balance; with `animateTime` > 0 the
    // currency display counts to the new balance over that many seconds.
    virtual void AddMoneys(int value, bool countStageMoneys, MoneyType type, float animateTime) = 0;
    virtual void RemoveMoneys(int value, bool countStageMoneys, MoneyType type, float animateTime) = 0;

protected:
    ICurrency() = default;
    ICurrency(const ICurrency&) = default;
    ICurrency& operator=(const ICurrency&) = default;
};
