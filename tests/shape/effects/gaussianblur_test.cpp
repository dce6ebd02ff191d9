// The two Gaussian blurs: their values (those of the fourth-order filter and
// the sampled kernel computed in double precision), the border rules of each
// and the cases where no pass runs.
#include "shape/effects/primitives/gaussianblur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qel::Shape::Render;

namespace {

std::vector<uint32_t> BlurTestWords(uint32_t w, uint32_t h, uint32_t word)
{
    return std::vector<uint32_t>(size_t(w) * h, word);
}

} // namespace

// Rows 15 and 21 (the second in a partial block of rows), columns 20 and 35
// (in a partial block of columns), every third pixel: the sampled kernel and
// the recursive filter at two sizes, the vertical radius half the horizontal.
TEST(GaussianBlur, AlphaBlurGivesTheFiltersValues)
{
    struct Case
    {
        float radius;
        int row15[14], row21[14], column20[10], column35[10];
    } cases[] = {
        {2,
         {0, 0, 0, 79, 200, 254, 255, 255, 255, 253, 80, 0, 0, 0},
         {0, 0, 0, 70, 221, 223, 223, 223, 223, 221, 70, 0, 0, 0},
         {0, 0, 0, 255, 255, 255, 255, 223, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {8,
         {3, 16, 51, 113, 180, 227, 247, 248, 230, 184, 116, 52, 16, 3},
         {2, 9, 31, 69, 109, 137, 148, 148, 137, 109, 69, 31, 10, 2},
         {0, 4, 60, 190, 246, 249, 238, 148, 29, 1},
         {0, 0, 6, 19, 25, 25, 24, 15, 3, 0}},
        {20,
         {38, 54, 73, 94, 112, 126, 133, 133, 126, 113, 94, 74, 54, 38},
         {25, 35, 48, 61, 74, 83, 88, 88, 83, 74, 62, 48, 36, 25},
         {13, 33, 65, 100, 127, 135, 120, 89, 53, 25},
         {6, 15, 29, 45, 57, 61, 54, 40, 24, 11}},
    };
    for (const Case& c : cases) {
        // The same on an alpha plane and on words whose colours stay.
        AlphaPlane plane(40, 30);
        std::vector<uint32_t> words = BlurTestWords(40, 30, 0x00123456u);
        for (int y = 8; y < 22; ++y)
            for (int x = 10; x < 30; ++x) {
                plane.Row(y)[x] = 255;
                words[size_t(y) * 40 + size_t(x)] = 0xFF123456u;
            }
        plane.Row(15)[12] = 0x40;
        words[15 * 40 + 12] = 0x40123456u;
        ASSERT_EQ(AlphaGaussianBlur(plane, c.radius, c.radius * 0.5f), 0);
        ASSERT_EQ(AlphaGaussianBlur(words.data(), words.data(), 40, 30, c.radius, c.radius * 0.5f), 0);
        auto at = [&](int x, int y) {
            EXPECT_EQ(words[size_t(y) * 40 + size_t(x)] & 0xFFFFFFu, 0x123456u);
            EXPECT_EQ(words[size_t(y) * 40 + size_t(x)] >> 24, plane.Row(y)[x]);
            return int(plane.Row(y)[x]);
        };
        for (int i = 0; i < 14; ++i) {
            EXPECT_EQ(at(3 * i, 15), c.row15[i]) << c.radius << " column " << 3 * i;
            EXPECT_EQ(at(3 * i, 21), c.row21[i]) << c.radius << " column " << 3 * i;
        }
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(at(20, 3 * i), c.column20[i]) << c.radius << " row " << 3 * i;
            EXPECT_EQ(at(35, 3 * i), c.column35[i]) << c.radius << " row " << 3 * i;
        }
    }
}

// Colours weighted by alpha: transparent pixels take their neighbours'
// colours (never black), the rows mirror at the border.
TEST(GaussianBlur, ColourBlurGivesTheFiltersValues)
{
    const std::vector<uint32_t> source = {
        0x000000FFu, 0x000700FFu, 0x000E00FFu, 0x001500FFu, 0x001C00FFu, 0x002300FFu, 0x002A00FFu,
        0x003100FFu, 0x003800FFu, 0x000000FFu, 0x000700FFu, 0xFF3824D7u, 0xFF5424C3u, 0xFF7024AFu,
        0xFF8C249Bu, 0xFFA82487u, 0x003100FFu, 0x003800FFu, 0x000000FFu, 0x000700FFu, 0xFF3848D7u,
        0xFF5448C3u, 0xFF7048AFu, 0xFF8C489Bu, 0xFFA84887u, 0x003100FFu, 0x003800FFu, 0x000000FFu,
        0x801C6CEBu, 0xFF386CD7u, 0xFF546CC3u, 0xFF706CAFu, 0xFF8C6C9Bu, 0xFFA86C87u, 0x003100FFu,
        0x003800FFu, 0x000000FFu, 0x000700FFu, 0xFF3890D7u, 0xFF5490C3u, 0xFF7090AFu, 0xFF8C909Bu,
        0xFFA89087u, 0x003100FFu, 0x003800FFu, 0x000000FFu, 0x000700FFu, 0xFF38B4D7u, 0xFF54B4C3u,
        0xFF70B4AFu, 0xFF8CB49Bu, 0xFFA8B487u, 0x003100FFu, 0x003800FFu, 0x000000FFu, 0x000700FFu,
        0x000E00FFu, 0x001500FFu, 0x001C00FFu, 0x002300FFu, 0x002A00FFu, 0x003100FFu, 0x003800FFu,
    };
    const std::vector<uint32_t> kernel = {
        0x00000000u, 0x083929DBu, 0x393B23D2u, 0x415424C1u, 0x417024ADu, 0x418A2499u, 0x39A22388u,
        0x08AA298Au, 0x00000000u, 0x00000000u, 0x1C382CD7u, 0xC33B29D2u, 0xDF5429C1u, 0xDF7029ADu,
        0xDF8A2999u, 0xC3A22988u, 0x1CA72C87u, 0x00000000u, 0x042072F4u, 0x2C3052DDu, 0xE13B48D3u,
        0xFF5448C1u, 0xFF7048ADu, 0xFF8A4899u, 0xDFA24888u, 0x20A74987u, 0x00000000u, 0x191E6AE4u,
        0x68236BE1u, 0xEB3A6CD3u, 0xFF546CC1u, 0xFF706CADu, 0xFF8A6C99u, 0xDFA26B88u, 0x20A76F87u,
        0x00000000u, 0x042072F4u, 0x2C3087DDu, 0xE13B8FD3u, 0xFF548EC1u, 0xFF708EADu, 0xFF8A8E99u,
        0xDFA28F88u, 0x20A79087u, 0x00000000u, 0x00000000u, 0x1C38B1D7u, 0xC33BADD2u, 0xDF54ACC1u,
        0xDF70ACADu, 0xDF8AAC99u, 0xC3A2AD88u, 0x1CA7B187u, 0x00000000u, 0x00000000u, 0x0439BBDBu,
        0x1C3CB5D5u, 0x2055B5C4u, 0x2072B5B0u, 0x208CB59Bu, 0x1CA5B58Au, 0x04AABB8Au, 0x00000000u,
    };
    const std::vector<uint32_t> recursive = {
        0x664A4AC8u, 0x704E4AC4u, 0x855748BDu, 0x986348B6u, 0x9F6F48AEu, 0x947948A6u, 0x7A83479Eu,
        0x5C8C4898u, 0x48944892u, 0x684A4FC9u, 0x724E4FC5u, 0x87574DBEu, 0x9B634DB6u, 0xA26F4DADu,
        0x96794DA6u, 0x7B844DA0u, 0x5E8B4C97u, 0x49944D92u, 0x6C495BC8u, 0x754E5BC6u, 0x8B575ABEu,
        0x9F635AB6u, 0xA66F59ADu, 0x9A7959A6u, 0x7F83599Eu, 0x608C5997u, 0x4B945991u, 0x6C4969C8u,
        0x754E6AC6u, 0x8A5769BEu, 0x9E6369B6u, 0xA56F69ADu, 0x997969A6u, 0x7E83699Fu, 0x5F8C6998u,
        0x4A956A92u, 0x654978C8u, 0x6E4D78C5u, 0x825678BDu, 0x946379B6u, 0x9A6F79AEu, 0x8F7979A6u,
        0x7683799Fu, 0x598C7A98u, 0x45957B93u, 0x5A4986C7u, 0x624E86C4u, 0x745786BDu, 0x856387B5u,
        0x8A6F88AEu, 0x817887A5u, 0x6A83889Fu, 0x508C8898u, 0x3E958A93u, 0x514A90C7u, 0x584F91C5u,
        0x695790BDu, 0x786392B6u, 0x7E6F91ADu, 0x757992A6u, 0x6084939Fu, 0x498C9298u, 0x39949392u,
    };
    for (const auto& [radius, expected] : {std::pair{1.0f, &kernel}, std::pair{4.0f, &recursive}}) {
        std::vector<uint32_t> out = BlurTestWords(9, 7, 0xDEADBEEFu);
        ASSERT_EQ(GaussianBlur(out.data(), source.data(), 9, 7, radius, radius), 0);
        EXPECT_EQ(out, *expected) << radius;
        std::vector<uint32_t> inPlace = source;
        ASSERT_EQ(GaussianBlur(inPlace.data(), inPlace.data(), 9, 7, radius, radius), 0);
        EXPECT_EQ(inPlace, *expected) << radius;
    }
}

TEST(GaussianBlur, BordersAndPassesThatDoNotRun)
{
    // An opaque white area: alpha stays, each pass costs a colour step.
    std::vector<uint32_t> white = BlurTestWords(30, 20, 0xFFFFFFFFu);
    ASSERT_EQ(GaussianBlur(white.data(), white.data(), 30, 20, 6, 6), 0);
    EXPECT_EQ(white[10 * 30 + 15], 0xFFFDFDFDu);
    EXPECT_GE(white[0] >> 24, 250u);

    // The alpha blur fades at the border, more at the corner, and not far
    // from it.
    std::vector<uint32_t> opaque = BlurTestWords(60, 60, 0xFF102030u);
    ASSERT_EQ(AlphaGaussianBlur(opaque.data(), opaque.data(), 60, 60, 8, 8), 0);
    const uint32_t edge = opaque[30 * 60] >> 24, corner = opaque[0] >> 24;
    EXPECT_GT(edge, 100u);
    EXPECT_LT(edge, 200u);
    EXPECT_LT(corner, edge);
    EXPECT_EQ(opaque[30 * 60 + 30], 0xFF102030u);

    // Radius 0 (and NaN): no pass; dst keeps what it held.
    const std::vector<uint32_t> source = BlurTestWords(5, 5, 0xFF00FF00u);
    std::vector<uint32_t> dst = BlurTestWords(5, 5, 0x12345678u);
    EXPECT_EQ(GaussianBlur(dst.data(), source.data(), 5, 5, 0, 0), 0);
    EXPECT_EQ(AlphaGaussianBlur(dst.data(), source.data(), 5, 5, 0.001f, std::nanf("")), 0);
    EXPECT_EQ(dst, BlurTestWords(5, 5, 0x12345678u));
    AlphaPlane plane(3, 3);
    EXPECT_EQ(AlphaGaussianBlur(plane, -4, -4), 0);

    // A single column: only the vertical pass, which reads the source.
    std::vector<uint32_t> column = {0, 0, 0xFF000000u, 0, 0};
    std::vector<uint32_t> blurred(5, 0x00ABCDEFu);
    ASSERT_EQ(AlphaGaussianBlur(blurred.data(), column.data(), 1, 5, 4, 1.5f), 0);
    EXPECT_GT(blurred[1] >> 24, 0u);
    EXPECT_EQ(blurred[2] & 0xFFFFFFu, 0xABCDEFu);
    EXPECT_EQ(blurred[1] >> 24, blurred[3] >> 24);

    // Nothing to blur.
    EXPECT_EQ(GaussianBlur(nullptr, nullptr, 4, 4, 3, 3), 0);
    EXPECT_EQ(GaussianBlur(dst.data(), source.data(), 0, 5, 3, 3), 0);
}
