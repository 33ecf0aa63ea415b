#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

namespace quorvel {

// Fetches a picture that a server record names by its address (a subscriber's photo). Only http and https
// addresses are fetched, without the server client's token or cookies, within a time limit and a size cap.
class ImageLoaderInterface {
public:
    virtual ~ImageLoaderInterface() = default;

    // The picture's bytes; none when the address is refused or the picture cannot be had. Never throws.
    virtual QCoro::Task<std::optional<QByteArray>> load(std::string address) = 0;
};

} // namespace quorvel
