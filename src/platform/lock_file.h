#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace tambu {

/// Byte-range locks that exclude every other LockFile on the same file, in this process or on another workstation.
/// They end with the object or with the process, so a crash leaves nothing to clean up.
class LockFile {
public:
    enum class Mode { Shared, Exclusive };

    struct Range {
        std::int64_t start = 0;
        std::int64_t length = 1;
    };

    /// Opens the file, creating it when it is missing. Throws Failure when it cannot.
    explicit LockFile(const QString& path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    /// Takes the lock, or changes the mode of one that is held. After a refusal everything is as it was.
    [[nodiscard]] bool lock(Range range, std::chrono::milliseconds wait, Mode mode = Mode::Exclusive) const;
    void unlock(Range range) const;

private:
    QString m_path;
    int m_descriptor;
};

} // namespace tambu
