#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// Interface identifier: 16 bytes in the Windows GUID memory layout (Data1..Data3
// little-endian, then 8 bytes). The byte form is what travels on the wire; the
// text form is "{8-4-4-4-12}" in upper-case hexadecimal.
struct GUID
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    static constexpr int Size = 16;

    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, any case).
    static constexpr std::optional<GUID> parse(std::string_view text);
    static std::optional<GUID> fromString(const QString &text);
    // Reads 16 bytes in the wire layout; `bytes` must hold at least Size bytes.
    static GUID fromBytes(const char *bytes);

    QString toString() const;
    QByteArray toBytes() const;
    void writeBytes(char *out) const;
    constexpr bool isNull() const { return *this == GUID{}; }

    friend constexpr bool operator==(const GUID &, const GUID &) = default;
};

namespace kiv::detail {
constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <typename T>
constexpr bool readHex(std::string_view s, std::size_t &pos, int digits, T &out)
{
    std::uint64_t v = 0;
    for (int i = 0; i < digits; ++i) {
        if (pos >= s.size())
            return false;
        const int d = hexDigit(s[pos++]);
        if (d < 0)
            return false;
        v = (v << 4) | std::uint64_t(d);
    }
    out = T(v);
    return true;
}

constexpr bool expect(std::string_view s, std::size_t &pos, char c)
{
    if (pos >= s.size() || s[pos] != c)
        return false;
    ++pos;
    return true;
}
} // namespace kiv::detail

constexpr std::optional<GUID> GUID::parse(std::string_view s)
{
    using namespace kiv::detail;
    const bool braced = !s.empty() && s.front() == '{';
    if (braced) {
        if (s.size() != 38 || s.back() != '}')
            return std::nullopt;
        s = s.substr(1, 36);
    }
    if (s.size() != 36)
        return std::nullopt;
    GUID g;
    std::size_t pos = 0;
    if (!readHex(s, pos, 8, g.Data1) || !expect(s, pos, '-') || !readHex(s, pos, 4, g.Data2)
        || !expect(s, pos, '-') || !readHex(s, pos, 4, g.Data3) || !expect(s, pos, '-')
        || !readHex(s, pos, 2, g.Data4[0]) || !readHex(s, pos, 2, g.Data4[1])
        || !expect(s, pos, '-'))
        return std::nullopt;
    for (int i = 2; i < 8; ++i) {
        if (!readHex(s, pos, 2, g.Data4[i]))
            return std::nullopt;
    }
    return g;
}

// Compile-time identifier: "{5493647E-DB2F-4354-BB97-C88B2E47C5F2}"_guid.
// A malformed literal is a compile error.
consteval GUID operator""_guid(const char *text, std::size_t size)
{
    const auto g = GUID::parse(std::string_view(text, size));
    if (!g)
        throw "malformed GUID literal";
    return *g;
}

size_t qHash(const GUID &guid, size_t seed = 0) noexcept;

template <>
struct std::hash<GUID>
{
    size_t operator()(const GUID &g) const noexcept { return qHash(g); }
};
