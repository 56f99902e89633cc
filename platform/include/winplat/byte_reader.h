// The bounds-checked reader of untrusted bytes: resource data, executable
// headers, metafiles, icon files. Every read is checked against the end of the
// range without overflow; a typed fetch assigns its output only on success.
// Values are little-endian. Parsers report what went wrong as a ParseError that
// names the offset and the limit. ByteWriter, below, writes the same layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace winplat {

// What went wrong in a range of bytes, where, and how far the data reached.
struct ParseError {
    std::string message;
    size_t offset = 0;
    size_t limit = 0;
};

// A value or the error that kept a parser from giving it.
template <typename T>
class ParseResult {
public:
    ParseResult(T value) : v_(std::move(value)) {}
    ParseResult(ParseError error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const ParseError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, ParseError> v_;
};

// Reads a range of bytes, either at explicit offsets (the *_at fetches, which
// leave the position alone) or in sequence from a position (the plain fetches,
// which advance it). A read that does not fit changes nothing and returns false.
class ByteReader {
public:
    ByteReader() : ByteReader(static_cast<const uint8_t*>(nullptr), 0) {}
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    ByteReader(const void* data, size_t size) : ByteReader(static_cast<const uint8_t*>(data), size) {}

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }

    // Whether width bytes lie inside the range at offset; never overflows.
    bool has(size_t offset, size_t width) const { return offset <= size_ && width <= size_ - offset; }
    bool fits(size_t n) const { return has(pos_, n); }

    // ---- fetches at an offset --------------------------------------------
    bool u8_at(size_t offset, uint8_t* out) const
    {
        if (!has(offset, 1))
            return false;
        *out = data_[offset];
        return true;
    }
    bool u16_at(size_t offset, uint16_t* out) const
    {
        if (!has(offset, 2))
            return false;
        *out = static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
        return true;
    }
    bool u32_at(size_t offset, uint32_t* out) const
    {
        if (!has(offset, 4))
            return false;
        *out = static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
               (static_cast<uint32_t>(data_[offset + 2]) << 16) | (static_cast<uint32_t>(data_[offset + 3]) << 24);
        return true;
    }
    bool i16_at(size_t offset, int16_t* out) const
    {
        uint16_t v;
        if (!u16_at(offset, &v))
            return false;
        *out = static_cast<int16_t>(v);
        return true;
    }
    bool i32_at(size_t offset, int32_t* out) const
    {
        uint32_t v;
        if (!u32_at(offset, &v))
            return false;
        *out = static_cast<int32_t>(v);
        return true;
    }
    bool f32_at(size_t offset, float* out) const
    {
        uint32_t v;
        if (!u32_at(offset, &v))
            return false;
        std::memcpy(out, &v, sizeof(v));
        return true;
    }
    // A pointer to n bytes at offset, when they all lie inside the range.
    bool bytes_at(size_t offset, size_t n, const uint8_t** out) const
    {
        if (!has(offset, n))
            return false;
        *out = data_ + offset;
        return true;
    }
    // count items of item_size bytes at offset: the product is checked for overflow.
    bool array_at(size_t offset, size_t count, size_t item_size, const uint8_t** out) const
    {
        if (item_size != 0 && count > (size_ / item_size))
            return false;
        return bytes_at(offset, count * item_size, out);
    }
    // A sub-range of n bytes at offset, as a reader of its own.
    bool sub_at(size_t offset, size_t n, ByteReader* out) const
    {
        const uint8_t* p;
        if (!bytes_at(offset, n, &p))
            return false;
        *out = ByteReader(p, n);
        return true;
    }

    // ---- fetches in sequence ---------------------------------------------
    bool u8(uint8_t* out) { return advance(u8_at(pos_, out), 1); }
    bool u16(uint16_t* out) { return advance(u16_at(pos_, out), 2); }
    bool i16(int16_t* out) { return advance(i16_at(pos_, out), 2); }
    bool u32(uint32_t* out) { return advance(u32_at(pos_, out), 4); }
    bool i32(int32_t* out) { return advance(i32_at(pos_, out), 4); }
    bool f32(float* out) { return advance(f32_at(pos_, out), 4); }
    bool bytes(size_t n, const uint8_t** out) { return advance(bytes_at(pos_, n, out), n); }

    // A NUL-terminated string; false when no NUL comes before the end.
    bool cstring(std::string* out)
    {
        if (pos_ >= size_)
            return false;
        const void* nul = std::memchr(data_ + pos_, 0, size_ - pos_);
        if (!nul)
            return false;
        size_t len = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data_ + pos_));
        out->assign(reinterpret_cast<const char*>(data_ + pos_), len);
        pos_ += len + 1;
        return true;
    }

    bool skip(size_t n) { return advance(fits(n), n); }

    bool seek(size_t offset)
    {
        if (offset > size_)
            return false;
        pos_ = offset;
        return true;
    }

    // ---- errors ----------------------------------------------------------
    // A read of `what` at the current position ran past the end.
    ParseError fail(const std::string& what) const
    {
        return ParseError{what + " at offset " + std::to_string(pos_) + " runs past the end (limit " +
                              std::to_string(size_) + ")",
                          pos_, size_};
    }
    // A value of `what` at the current position is not valid.
    ParseError invalid(const std::string& what) const
    {
        return ParseError{what + " at offset " + std::to_string(pos_) + " (limit " + std::to_string(size_) + ")",
                          pos_, size_};
    }

private:
    bool advance(bool ok, size_t n)
    {
        if (ok)
            pos_ += n;
        return ok;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Little-endian bytes appended to a growing buffer: the writers of the formats
// the reader above reads (resources, metafiles, test fixtures).
class ByteWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        u32(bits);
    }
    void bytes(const void* data, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    void append(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    // n zero bytes, and zero bytes up to the next multiple of `boundary`.
    void zeros(size_t n) { bytes_.resize(bytes_.size() + n, 0); }
    void align(size_t boundary)
    {
        while (boundary != 0 && bytes_.size() % boundary != 0)
            u8(0);
    }
    // ASCIIZ; a string cannot carry a NUL, so it ends at its first one.
    void cstring(const std::string& s)
    {
        for (char c : s) {
            if (c == '\0')
                break;
            u8(static_cast<uint8_t>(c));
        }
        u8(0);
    }
    // Overwrite bytes written earlier, for sizes and offsets known only later.
    void put_u16_at(size_t offset, uint16_t v)
    {
        for (int i = 0; i < 2; ++i)
            bytes_.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
    }
    void put_u32_at(size_t offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
    }

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& data() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace winplat
