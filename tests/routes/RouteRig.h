// Stories compiled for the route tests and explored in memory, with the source lines counted so
// that a test can name the line it expects.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "routes/GameAssets.h"
#include "routes/RouteExplorer.h"
#include "routes/StoryFiles.h"

namespace kestra::test {

// A scenario written line by line after the extended-set header (or in the base set, without
// it); Line(k) is the source line of the k-th line given (from 0).
struct StorySource {
  std::vector<std::string> lines;
  bool extended = true;
  int Line(int k) const { return (extended ? 2 : 0) + k + 1; }
  // The source line of the first line containing `text`.
  int LineOf(const std::string& text) const {
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (lines[k].find(text) != std::string::npos) return Line(static_cast<int>(k));
    return 0;
  }
  std::string Text() const {
    std::string s = extended ? "KestraScript\r\nCompileLevel 1\r\n" : "";
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
  }
};

inline routes::StoryFiles CompileStory(const StorySource& source,
                                       const std::string& defineUtf8 = "") {
  routes::StoryFiles files;
  std::string why;
  EXPECT_TRUE(
      routes::CompileStoryFiles(Utf8ToSjis(source.Text()), Utf8ToSjis(defineUtf8), files, &why))
      << why;
  return files;
}

inline routes::RouteReport Explore(routes::StoryFiles& files,
                                   const routes::ExploreOptions& options = {}) {
  routes::AllAssets assets;
  return routes::ExploreRoutes(files, assets, options);
}

inline std::vector<int> Values(const routes::RoutePath& path) {
  std::vector<int> v;
  for (const routes::Decision& d : path) v.push_back(d.value);
  return v;
}

inline std::string U(const ByteString& s) { return SjisToUtf8(s.View()); }

}  // namespace kestra::test
