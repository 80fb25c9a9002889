#pragma once
// A wallet that holds only the main currency in memory, for screens tested without the saved wallet.
#include <algorithm>

#include "core/ICurrency.h"

namespace test_support {

class FakeWallet : public ICurrency {
public:
    int balance = 0;
    int GetMoneys(bool, MoneyType type) override { return type == MoneyType::MainCurrency ? balance : 0; }
    void AddMoneys(int value, bool, MoneyType type, float) override {
        if (type == MoneyType::MainCurrency) balance += value;
    }
    void RemoveMoneys(int value, bool, MoneyType type, float) override {
        if (type == MoneyType::MainCurrency) balance = std::max(0, balance - value);
    }
};

}  // namespace test_support
