// png_pdf_test.cpp - the example's results as PNG (size, not blank) and as PDF (pdfinfo: one
// page of the size asked).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace flexfit::plot::testing {
namespace {

// Runs flexfit-plot on two results files, one of a derivative and one of a curve with intervals,
// and examines the pictures it writes. PNG files are decoded with libpng into an RgbImage, whose
// pixels are counted to show that something was drawn. PDF files are given to pdfinfo, and the
// page count and page size are picked out of its text. SetUp makes both results files anew for
// each test, since every test has its own folder.
struct RgbImage {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> rgb;
};

RgbImage read_png(const std::filesystem::path& file) {
  RgbImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // This step reads the header only, which gives the dimensions needed to size the buffer.
  if (png_image_begin_read_from_file(&png, file.c_str()) == 0) {
    ADD_FAILURE() << file << ": " << png.message;
    return image;
  }
  // The format has to be set before PNG_IMAGE_SIZE, which works out the bytes from it: three a
  // pixel for RGB.
  png.format = PNG_FORMAT_RGB;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows packed without padding, which the pixel loop relies on when it
  // steps by three bytes.
  if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << file << ": " << png.message;
    return image;
  }
  // Set only after a complete read. On failure both stay 0, so the caller's size checks fail as
  // well.
  image.width = png.width;
  image.height = png.height;
  return image;
}

class PngPdfTest : public PlotTest {
 protected:
  void SetUp() override {
    // The base class makes the folder and copies the data in, so it must come before the flexfit
    // runs.
    PlotTest::SetUp();
    run_example("session.txt", "growth_rate.txt");
    run_example("session_intervals.txt", "growth_curve.txt");
  }
};

TEST_F(PngPdfTest, PngOfTheSizeAskedAndNotBlank) {
  struct Case {
    std::vector<std::string> size;
    unsigned width, height;
  };
  for (const char* results : {"growth_rate.txt", "growth_curve.txt"}) {
    for (const Case& c : {Case{{}, 800, 600}, Case{{"--size", "640x480"}, 640, 480}}) {
      SCOPED_TRACE(std::string(results) + " " + std::to_string(c.width));
      std::vector<std::string> args = {results, "-o", "p.png"};
      args.insert(args.end(), c.size.begin(), c.size.end());
      const ChildRun run = plot(args);
      ASSERT_EQ(run.status, 0) << run.err;
      const RgbImage image = read_png(at("p.png"));
      EXPECT_EQ(image.width, c.width);
      EXPECT_EQ(image.height, c.height);
      // Not blank: a fair share of the pixels differs from the background, in several colours.
      auto colour_at = [&](std::size_t i) {
        return unsigned{image.rgb[i]} << 16 | unsigned{image.rgb[i + 1]} << 8 | image.rgb[i + 2];
      };
      std::size_t drawn = 0;
      std::set<unsigned> colours;
      for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        colours.insert(colour_at(i));
        // The top left pixel serves as the background colour.
        if (colour_at(i) != colour_at(0)) ++drawn;
      }
      // Bytes divided by 3 give pixels, and by 50 a fiftieth of them. For 800 by 600 that is
      // 480000 pixels, of which more than 9600 must differ.
      EXPECT_GT(drawn, image.rgb.size() / 3 / 50) << "at least 2% of the pixels drawn";
      EXPECT_GT(colours.size(), 10u);
    }
  }
}

TEST_F(PngPdfTest, PdfOfOnePageOfTheSizeAsked) {
  struct Case {
    std::vector<std::string> size;
    int width_pt, height_pt;  // 72 points an inch
  };
  for (const char* results : {"growth_rate.txt", "growth_curve.txt"}) {
    for (const Case& c : {Case{{}, 576, 432}, Case{{"--size", "5x4"}, 360, 288},
                          Case{{"--size", "8.5x11"}, 612, 792}}) {
      SCOPED_TRACE(std::string(results) + " " + std::to_string(c.width_pt));
      std::vector<std::string> args = {results, "-o", "p.pdf"};
      args.insert(args.end(), c.size.begin(), c.size.end());
      const ChildRun run = plot(args);
      ASSERT_EQ(run.status, 0) << run.err;
      // The output name is the same in every round, so the status check above keeps an old p.pdf
      // from being examined after a failed run.
      const ChildRun info = run_child({"pdfinfo", "p.pdf"}, folder());
      ASSERT_EQ(info.status, 0) << info.err;
      int pages = 0;
      double w = 0;
      double h = 0;
      const std::size_t at_pages = info.out.find("Pages:");
      const std::size_t at_size = info.out.find("Page size:");
      // Both positions are used as offsets into the text below, so a label that was not found must
      // end the test first.
      ASSERT_NE(at_pages, std::string::npos) << info.out;
      ASSERT_NE(at_size, std::string::npos) << info.out;
      std::sscanf(info.out.c_str() + at_pages, "Pages: %d", &pages);
      std::sscanf(info.out.c_str() + at_size, "Page size: %lf x %lf", &w, &h);
      EXPECT_EQ(pages, 1);
      // At 72 points an inch, 8.5x11 gives 612 by 792 and the default 8 by 6 gives 576 by 432.
      // These are whole numbers, so an exact comparison works.
      EXPECT_EQ(w, c.width_pt);
      EXPECT_EQ(h, c.height_pt);
    }
  }
}

}  // namespace
}  // namespace flexfit::plot::testing
