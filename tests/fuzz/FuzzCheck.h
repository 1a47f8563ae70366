#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

// What every fuzz target of the protocol core shares. A target takes any
// bytes, drives one part of the core with them, and stops the run where a
// rule of that part does not hold, so that the fuzzer keeps the input.

// The run fails here, naming the rule that broke.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condition);                          \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// Input as a line delivers it: the first byte sets the size of each read
// (1 to 256 bytes), the rest is what arrives. Without a first byte, nothing does.
class ReadsOf {
public:
    ReadsOf(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
    {
        if (!bytes_.isEmpty()) {
            readSize_ = static_cast<std::uint8_t>(bytes_[0]) + 1;
            bytes_.remove(0, 1);
        }
    }
    bool done() const { return at_ >= bytes_.size(); }
    // The next read: up to the read size, never empty while bytes remain.
    QByteArray next()
    {
        const QByteArray read = bytes_.mid(at_, readSize_);
        at_ += read.size();
        return read;
    }
    const QByteArray& all() const { return bytes_; }

private:
    QByteArray bytes_;
    qsizetype readSize_ = 1;
    qsizetype at_ = 0;
};
