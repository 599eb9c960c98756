// Images of the real plug-in over loopback: built-in pictures, icons, usage
// pictures, thumbnails with their ".tmb" cache, and password protection.
#include <gd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "galleon_fixture.h"
#include "sample.h"

using gtest_http::Connection;
using gtest_http::Response;
namespace fs = std::filesystem;

namespace {

struct Png {
    int w = 0, h = 0;
    gdImagePtr im = nullptr;
    explicit Png(const std::string& bytes) {
        im = gdImageCreateFromPngPtr(static_cast<int>(bytes.size()), const_cast<char*>(bytes.data()));
        if (im) {
            w = gdImageSX(im);
            h = gdImageSY(im);
        }
    }
    ~Png() {
        if (im) gdImageDestroy(im);
    }
    int rgb(int x, int y) const {
        int c = gdImageGetPixel(im, x, y);
        return (gdImageRed(im, c) << 16) | (gdImageGreen(im, c) << 8) | gdImageBlue(im, c);
    }
};

class GalleryImages : public ::testing::Test {
protected:
    void SetUp() override { startWith(""); }
    void startWith(const std::string& lines) {
        ASSERT_EQ(g.start(lines), 0);
        ASSERT_TRUE(g.waitRunning());
    }
    Response get(const std::string& target, const std::string& headers = "") {
        return gtest_http::get(g.port, target, headers);
    }
    std::string photo(const std::string& rel, int w, int h) {
        std::string path = g.dir + "Collections/" + rel;
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(gallery::writeJpeg(path, w, h));
        return path;
    }
    GalleonInstance g;
};

TEST_F(GalleryImages, BuiltinPicturesAnswerByNameInAnyCaseWithTheirRealType) {
    Response upper = get("/cii:/BANNER_TEXT");
    Response lower = get("/cii:/banner_text");
    ASSERT_EQ(upper.status, 200);
    EXPECT_EQ(upper.body, lower.body);
    EXPECT_EQ(upper.get("content-type"), "image/png");
    Png png(upper.body);
    EXPECT_EQ(png.w, 152);
    EXPECT_EQ(png.h, 56);
    EXPECT_TRUE(upper.has("last-modified"));
    EXPECT_TRUE(upper.has("expires"));
    EXPECT_NE(upper.get("expires"), upper.get("date"));

    Response sort = get("/cii:/upsort");
    ASSERT_EQ(sort.status, 200);
    EXPECT_EQ(sort.get("content-type"), "image/gif");
    EXPECT_EQ(sort.body.compare(0, 4, "GIF8"), 0);
    EXPECT_EQ(get("/cii:/no_such_picture").status, 500);

    // Every picture the pages use is there at its size.
    struct Size { const char* name; int w, h; };
    for (Size s : {Size{"banner_icon_s1", 101, 56}, Size{"gradient_s1", 103, 56}, Size{"skyloom_logo", 150, 49},
                   Size{"banner_icon_s2", 150, 29}, Size{"gradient_s2", 150, 29}, Size{"blue_bkgnd", 1, 1},
                   Size{"pixel", 1, 1}, Size{"grey_pixel", 1, 1}, Size{"upfolder", 28, 27},
                   Size{"upfolder_disabled", 28, 27}, Size{"list_btn_sel", 58, 20}, Size{"icons_btn", 68, 20},
                   Size{"details_btn", 75, 20}, Size{"filmstrip_btn_sel", 83, 20}, Size{"upload_btn", 68, 20},
                   Size{"browse_left", 24, 96}, Size{"browse_right_disabled", 24, 96}, Size{"folder", 150, 50},
                   Size{"drive_cdrom", 150, 50}}) {
        Response r = get(std::string("/cii:/") + s.name);
        ASSERT_EQ(r.status, 200) << s.name;
        Png p(r.body);
        EXPECT_EQ(p.w, s.w) << s.name;
        EXPECT_EQ(p.h, s.h) << s.name;
    }
    // HEAD: the same headers, no bytes.
    Connection c(g.port);
    Response head = c.request("HEAD /cii:/folder HTTP/1.0\r\n\r\n", true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.get("content-length"), get("/cii:/folder").get("content-length"));
    EXPECT_TRUE(head.body.empty());
}

TEST_F(GalleryImages, UsagePictureDrawsTheUsedShareAsAGreySector) {
    Response r = get("/cip:/C/75,40,60");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.get("content-type"), "image/png");
    Png p(r.body);
    ASSERT_EQ(p.w, 75);
    ASSERT_EQ(p.h, 75);
    // 40 of 100 used: 144 degrees from 3 o'clock, clockwise on the screen.
    auto at = [&](double degrees) {
        double a = degrees * M_PI / 180;
        return p.rgb(37 + static_cast<int>(20 * std::cos(a)), 37 + static_cast<int>(20 * std::sin(a)));
    };
    EXPECT_EQ(at(70), 0xC0C0C0);
    EXPECT_EQ(at(130), 0xC0C0C0);
    EXPECT_EQ(at(160), 0xFFFFFF);
    EXPECT_EQ(at(300), 0xFFFFFF);
    Png big(get("/cip:/C/500,1,1").body);
    EXPECT_EQ(big.w, 200);
    EXPECT_EQ(get("/cip:/C/75,-1,5").status, 500);
}

TEST_F(GalleryImages, ThumbnailsFitTheBoxAndAreKeptHiddenBesideThePhoto) {
    struct Case { const char* name; int w, h, tw, th; };
    for (Case c : {Case{"wide.jpg", 1600, 1200, 94, 70}, Case{"tall.jpg", 1200, 1600, 70, 94},
                   Case{"small.jpg", 80, 60, 80, 60}}) {
        std::string path = photo(std::string("Holiday/") + c.name, c.w, c.h);
        Response r = get(std::string("/cif:/Holiday/") + c.name);
        ASSERT_EQ(r.status, 200) << c.name;
        EXPECT_EQ(r.get("content-type"), "image/jpeg");
        EXPECT_FALSE(r.has("expires"));
        int w = 0, h = 0;
        ASSERT_TRUE(gallery::jpegBytesSize(r.body, &w, &h));
        EXPECT_EQ(w, c.tw) << c.name;
        EXPECT_EQ(h, c.th) << c.name;
        std::string tmb = path.substr(0, path.size() - 4) + ".tmb";
        ASSERT_TRUE(fs::exists(tmb));
        EXPECT_TRUE(gallery::sameWriteTime(tmb, path));
        DWORD attrs = GetFileAttributesA(tmb.c_str());
        EXPECT_TRUE(attrs & FILE_ATTRIBUTE_HIDDEN);
    }
    // The colours survive: red top-left of the thumbnail.
    EXPECT_EQ(gallery::quadrantColour(gallery::pixelOf(g.dir + "Collections/Holiday/wide.tmb", 5, 5)), 'R');
}

TEST_F(GalleryImages, ATouchedPhotoGetsANewThumbnailAndAnUnchangedOneA304) {
    std::string path = photo("Holiday/p.jpg", 1600, 1200);
    Response first = get("/cif:/Holiday/p.jpg");
    ASSERT_EQ(first.status, 200);
    std::string lastModified = first.get("last-modified");
    ASSERT_FALSE(lastModified.empty());
    Response again = get("/cif:/Holiday/p.jpg", "If-Modified-Since: " + lastModified + "\r\n");
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());

    // A new picture under the same name with a new time: the thumbnail follows.
    ASSERT_TRUE(gallery::writeJpeg(path, 600, 1200));
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    Response changed = get("/cif:/Holiday/p.jpg", "If-Modified-Since: " + lastModified + "\r\n");
    ASSERT_EQ(changed.status, 200);
    int w, h;
    ASSERT_TRUE(gallery::jpegBytesSize(changed.body, &w, &h));
    EXPECT_EQ(w, 47);
    EXPECT_EQ(h, 94);
    ASSERT_TRUE(gallery::jpegSize(g.dir + "Collections/Holiday/p.tmb", &w, &h));
    EXPECT_EQ(w, 47);
    EXPECT_TRUE(gallery::sameWriteTime(g.dir + "Collections/Holiday/p.tmb", path));
}

TEST_F(GalleryImages, ConnectionsMakingTheSameThumbnailAtOnceAllGetIt) {
    photo("Holiday/same.jpg", 2400, 1800);
    constexpr int kClients = 6;
    std::vector<Response> answers(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] { answers[i] = gtest_http::get(g.port, "/cif:/Holiday/same.jpg"); });
    for (auto& t : threads) t.join();
    for (const auto& r : answers) {
        ASSERT_EQ(r.status, 200);
        int w, h;
        ASSERT_TRUE(gallery::jpegBytesSize(r.body, &w, &h));
        EXPECT_EQ(w, 94);
        EXPECT_EQ(h, 70);
    }
    int w, h;
    ASSERT_TRUE(gallery::jpegSize(g.dir + "Collections/Holiday/same.tmb", &w, &h));
    EXPECT_EQ(w, 94);
    EXPECT_EQ(h, 70);
}

TEST_F(GalleryImages, IconsByTypeAndFoldersAndTheEncodedColon) {
    photo("Holiday/a.jpg", 100, 100);
    g.writeFile("Collections/Holiday/notes.txt", "x");
    fs::create_directories(g.dir + "Collections/Holiday/Sub");
    Response small = get("/cid%3A/Holiday/a.jpg");
    ASSERT_EQ(small.status, 200);
    EXPECT_EQ(small.get("content-type"), "image/png");
    EXPECT_EQ(Png(small.body).w, 16);
    Response large = get("/cib:/Holiday/a.jpg");
    EXPECT_EQ(Png(large.body).w, 32);
    EXPECT_NE(get("/cib:/Holiday/notes.txt").body, large.body);
    // A thumbnail request for a folder or a file that is no JPEG gets its large icon.
    EXPECT_EQ(get("/cif:/Holiday/Sub/").body, get("/cib:/Holiday/Sub/").body);
    Response txt = get("/cif:/Holiday/notes.txt");
    EXPECT_EQ(txt.get("content-type"), "image/png");
    EXPECT_EQ(txt.body, get("/cib:/Holiday/notes.txt").body);
    // A type that the path names is enough; the file need not exist.
    EXPECT_EQ(get("/cid:/Holiday/missing.jpg").body, small.body);
    EXPECT_EQ(get("/cif:/../../etc/passwd").status, 400);
    EXPECT_EQ(get("/cix:/Holiday/a.jpg").status, 404);  // no image prefix: an ordinary missing path
}

TEST_F(GalleryImages, ImagesOfAProtectedCollectionNeedItsPassword) {
    g.stop();
    g.writeUserDatabase("Private", "secret");
    photo("Private/a.jpg", 400, 300);
    ASSERT_EQ(g.start("AutoReject=1"), 0);
    ASSERT_TRUE(g.waitRunning());
    for (const char* target : {"/cif:/Private/a.jpg", "/cib:/Private/a.jpg", "/cid%3A/Private/a.jpg"}) {
        Response r = get(target);
        EXPECT_EQ(r.status, 401) << target;
        EXPECT_NE(r.get("www-authenticate").find("Basic realm="), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(g.dir + "Collections/Private/a.tmb"));
    // "system:secret"
    Response ok = get("/cif:/Private/a.jpg", "Authorization: Basic c3lzdGVtOnNlY3JldA==\r\n");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.get("content-type"), "image/jpeg");
    // Wrong passwords on image requests count like any other: the host is blocked.
    for (int i = 0; i < 11; ++i) get("/cif:/Private/a.jpg", "Authorization: Basic eDp3cm9uZw==\r\n");
    EXPECT_EQ(get("/cii:/folder").status, 403);
}

}  // namespace
