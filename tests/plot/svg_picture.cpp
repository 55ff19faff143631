// svg_picture.cpp - walking gnuplot's SVG tree with libxml2.
#include "svg_picture.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace flexfit::plot::testing {

namespace {

// Reads an SVG picture written by gnuplot into plain structures that tests can query. Read_svg
// parses the file and walk goes through the tree, gathering texts, the frame and one SvgPlot for
// each gnuplot_plot_ group, whose content collect_plot gathers. The remaining functions look up a
// plot by its key or pick the points inside the frame. Everything is copied out of the tree, so
// the result outlives the document.
bool named(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

std::string attribute(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  // An absent attribute becomes an empty string, which callers can parse or search without a check
  // of their own.
  if (v == nullptr) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

std::string text_of(const xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// "M54.53,427.50 L414.68,309.00 ... Z": gnuplot writes absolute moves and lines only.
std::vector<SvgPoint> path_vertices(const std::string& d) {
  std::vector<SvgPoint> out;
  std::istringstream in(d);
  for (std::string word; in >> word;) {
    if (word == "Z") continue;
    SvgPoint p;
    char command = 0;
    // The word M54.53,427.50 gives the command M, x 54.53 and y 427.50, three items in all. Any
    // other form is reported as a test failure and skipped, so vertices are not lost unnoticed.
    if (std::sscanf(word.c_str(), "%c%lf,%lf", &command, &p.x, &p.y) != 3 ||
        (command != 'M' && command != 'L')) {
      ADD_FAILURE() << "unexpected path element " << word;
      continue;
    }
    out.push_back(p);
  }
  return out;
}

std::vector<SvgPoint> polygon_points(const std::string& points) {
  std::vector<SvgPoint> out;
  std::istringstream in(points);
  for (std::string word; in >> word;) {
    SvgPoint p;
    if (std::sscanf(word.c_str(), "%lf,%lf", &p.x, &p.y) == 2) out.push_back(p);
  }
  return out;
}

// A closed path of four corners, its sides along the axes: a rectangle.
bool as_rectangle(const std::string& d, SvgRect& r) {
  if (d.find('Z') == std::string::npos) return false;
  const auto v = path_vertices(d);
  // Four corners make five vertices because the path returns to its start before the Z.
  if (v.size() != 5 || v[0].x != v[4].x || v[0].y != v[4].y) return false;
  r = {v[0].x, v[0].y, v[0].x, v[0].y};
  for (const SvgPoint& p : v) {
    // In SVG y grows downward, so the top is the smallest y.
    r.left = std::min(r.left, p.x);
    r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y);
    r.bottom = std::max(r.bottom, p.y);
  }
  return true;
}

void collect_plot(const xmlNode* n, SvgPlot& plot) {
  for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
    // The first text in the group that is not empty becomes the key, and later ones do not replace
    // it.
    if (named(c, "text") && plot.key.empty()) plot.key = text_of(c);
    if (named(c, "use")) {
      SvgPoint p;
      double scale = 1;
      const int read = std::sscanf(attribute(c, "transform").c_str(),
                                   "translate(%lf,%lf) scale(%lf)", &p.x, &p.y, &scale);
      // Two items mean a transform without a scale, and the scale then stays 1. Markers and scales
      // are added together, so equal indexes belong to the same marker.
      if (read >= 2) {
        plot.markers.push_back(p);
        plot.marker_scales.push_back(scale);
      }
    }
    if (named(c, "path")) {
      for (const SvgPoint& p : path_vertices(attribute(c, "d"))) plot.vertices.push_back(p);
    }
    if (named(c, "polygon")) plot.polygons.push_back(polygon_points(attribute(c, "points")));
    // Children add to the same plot, so the vertices of several paths end up in one list in
    // document order.
    collect_plot(c, plot);
  }
}

void walk(const xmlNode* n, SvgPicture& picture, double& frame_area) {
  for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
    if (named(c, "text")) picture.texts.push_back(text_of(c));
    if (named(c, "g") && attribute(c, "id").rfind("gnuplot_plot_", 0) == 0) {
      SvgPlot plot;
      collect_plot(c, plot);
      picture.plots.push_back(plot);
      // The group is already collected. Going into it again would add its key to the picture's
      // texts and let its closed paths compete for the frame.
      continue;
    }
    SvgRect r;
    // The largest rectangle outside the plots wins, since a new one must exceed the area found so
    // far.
    if (named(c, "path") && as_rectangle(attribute(c, "d"), r) &&
        (r.right - r.left) * (r.bottom - r.top) > frame_area) {
      frame_area = (r.right - r.left) * (r.bottom - r.top);
      picture.frame = r;
    }
    walk(c, picture, frame_area);
  }
}

}  // namespace

SvgPicture read_svg(const std::filesystem::path& file) {
  SvgPicture picture;
  // The option forbids network access while parsing, so an external reference is not fetched.
  xmlDoc* doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
  if (doc == nullptr) {
    ADD_FAILURE() << file << " is not well-formed XML";
    return picture;
  }
  const xmlNode* root = xmlDocGetRootElement(doc);
  picture.width = attribute(root, "width");
  picture.height = attribute(root, "height");
  double frame_area = 0;
  walk(root, picture, frame_area);
  xmlFreeDoc(doc);
  if (frame_area == 0) ADD_FAILURE() << file << " has no frame";
  return picture;
}

const SvgPlot* plot_with_key(const SvgPicture& picture, const std::string& key) {
  for (const SvgPlot& p : picture.plots) {
    // The pointer leads into the caller's picture and is valid only as long as its plots stay
    // unchanged. If a key occurs twice, the first plot is returned.
    if (p.key == key) return &p;
  }
  return nullptr;
}

std::vector<SvgPoint> inside(const SvgRect& frame, const std::vector<SvgPoint>& points) {
  std::vector<SvgPoint> out;
  for (const SvgPoint& p : points) {
    if (frame.holds(p)) out.push_back(p);
  }
  return out;
}

}  // namespace flexfit::plot::testing
