#pragma once

#include "core/domain/repository/repository_interface.h"

#include <optional>
#include <string>

namespace quorvel::test {

// One record kept in memory, as a key-value repository keeps its entry: findOne, insert and remove.
template <class T, class Interface> class InMemoryRecordRepository final : public Interface {
public:
    std::optional<T> stored;
    int insertCount = 0;

    QCoro::Task<std::optional<T>> findOne(std::string) override {
        std::optional<T> copy = stored; // GCC 12 moves a member named in co_return
        co_return copy;
    }
    QCoro::Task<T> insert(T entity) override {
        stored = entity;
        ++insertCount;
        co_return entity;
    }
    QCoro::Task<void> remove(T) override {
        stored.reset();
        co_return;
    }
};

} // namespace quorvel::test
