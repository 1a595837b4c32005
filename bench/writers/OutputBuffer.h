#pragma once
// The direct loop's output: lines built in place in one large buffer with std::to_chars, written
// to the file in big blocks, and made durable at the close as the host's outputs are. Write,
// fsync and close failures raise std::system_error.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick::bench {

class OutputBuffer {
public:
    static constexpr size_t kCapacity = size_t{1} << 20;
    // Room every line is sure to find; the loop's longest line is far shorter.
    static constexpr size_t kLineRoom = 4096;

    explicit OutputBuffer(const std::string& path);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Put(char c) { *end_++ = c; }
    void Put(std::string_view text) {
        text.copy(end_, text.size());
        end_ += text.size();
    }
    void PutInteger(int64_t value) { end_ = std::to_chars(end_, end_ + 24, value).ptr; }
    // 15 significant digits, as the writers round; NaN has no text.
    void PutNumber(double value) {
        if (value == value) {
            end_ = std::to_chars(end_, end_ + 32, value, std::chars_format::general, 15).ptr;
        }
    }
    // Ends the line with CR LF and writes the buffer out when it is nearly full.
    void EndLine() {
        end_[0] = '\r';
        end_[1] = '\n';
        end_ += 2;
        if (static_cast<size_t>(end_ - data_.get()) > kCapacity - kLineRoom) {
            Flush();
        }
    }
    void Close();

private:
    void Flush();

    int descriptor_;
    std::unique_ptr<char[]> data_;
    char* end_;
};

} // namespace tarnwick::bench
