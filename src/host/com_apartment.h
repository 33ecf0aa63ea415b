#pragma once

namespace quorvel {

// The main thread as a single-threaded COM apartment for the life of the object, as the platform's dialogs
// and shell calls expect on Windows; nothing elsewhere.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool _entered = false;
};

} // namespace quorvel
