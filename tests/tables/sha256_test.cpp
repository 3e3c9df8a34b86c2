// SHA-256 against the examples of FIPS 180-4 (and its long message), and
// messages at the padding's edges against digests made by another
// implementation (Python's hashlib).
#include <gtest/gtest.h>

#include <string>

#include "tables/sha256.h"

TEST(Sha256, FipsExamples)
{
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// One block or two for the padding: 55 bytes (the length fits), 56 and 63
// (it does not), 64 and 65 (a whole block, then the tail); bytes above 127.
TEST(Sha256, PaddingEdges)
{
    struct Case {
        std::size_t n;
        const char* want;
    } cases[] = {
        {1, "7c5bd2d144fdde498406edcb9fe60ce65b0dfa5f2dd7a7617f505e3d46d68bdb"},
        {55, "ffe5d986d602da5ca1e5281b255f8de39c91e9933a584bb2b021ee9274492bea"},
        {56, "24485b06c396c056e179fd953bb9ac810a6817ecc552042e6c1015eb2f97f7e2"},
        {63, "93e665f38d8f566b861f67b31c3a0737d8d390cd13197c0629c654fbf296f9a2"},
        {64, "0c774560f0959e8fa82d8e37846426f31508c24e67abb4ed2b54bf3ccb6fc4d1"},
        {65, "706954694985fdd9a2bb78431ffdf930562a42ca7ff4b68a9625d8bb79efb63e"},
        {119, "0fa6ed310ab881d0254ce2828fe5d582c243bcad5ddff46e5270ee6b01c0ca0a"},
        {120, "6aafacf3f6532010ec3eab82bf2b6c9e6e57a5bbb7f537c5068963f81a8e5e62"},
        {128, "0cc4ab06c3bffd51d764d0a792cdf31cb3471ec475d9678419964e1f3d97338f"},
    };
    for (const Case& c : cases) {
        std::string data(c.n, '\0');
        for (std::size_t i = 0; i < c.n; ++i) {
            data[i] = static_cast<char>((i * 37 + 200) % 256);
        }
        EXPECT_EQ(sha256Hex(data), c.want) << c.n << " bytes";
    }
}
