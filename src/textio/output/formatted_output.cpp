// formatted_output.cpp - WRITEFORM: a small interpreter of layouts.
#include "textio/output/formatted_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "textio/numbers/number_text.h"

namespace flexfit::textio {

namespace {

// Columns beyond the record are never written; skips saturate far beyond it.
constexpr int kColumnCeiling = 1 << 20;

// Index just past the group_end matching the group at `start` (the layout's end if none).
std::size_t after_group(Layout layout, std::size_t start) {
  int depth = 0;
  for (std::size_t i = start; i < layout.size(); ++i) {
    if (layout[i].kind == ElementKind::group) ++depth;
    if (layout[i].kind == ElementKind::group_end && --depth == 0) return i + 1;
  }
  return layout.size();
}

// Start of the last group that stands directly in the layout; 0 when it has none.
std::size_t reversion_point(Layout layout) {
  std::size_t point = 0;
  for (std::size_t i = 0; i < layout.size();) {
    if (layout[i].kind == ElementKind::group) {
      point = i;
      i = after_group(layout, i);
    } else {
      ++i;
    }
  }
  return point;
}

class FormWriter {
 public:
  FormWriter(Unit destination, Layout layout, std::span<const FormItem> items)
      : destination_(destination), layout_(layout), items_(items) {
    begin_record();
  }

  void run() {
    std::size_t start = 0;
    for (;;) {
      const int fields_before = fields_written_;
      if (!process(start, layout_.size())) break;  // a field found no item
      if (next_ == items_.size()) break;
      if (fields_written_ == fields_before) break;  // a layout without fields cannot use them
      write_record();
      begin_record();
      start = reversion_point(layout_);
    }
    write_record();
  }

 private:
  // Processes layout elements [begin, end); false when a field found no item left.
  bool process(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end;) {
      const LayoutElement& e = layout_[i];
      switch (e.kind) {
        case ElementKind::skip:
          column_ = std::min(column_ + std::max(e.width, 0), kColumnCeiling);
          ++i;
          break;
        case ElementKind::group: {
          const std::size_t stop = after_group(layout_, i);
          const std::size_t body_end =
              (stop > i + 1 && layout_[stop - 1].kind == ElementKind::group_end) ? stop - 1 : stop;
          for (int r = 0; r < e.width; ++r) {
            if (!process(i + 1, body_end)) return false;
          }
          i = stop;
          break;
        }
        case ElementKind::group_end:
          ++i;
          break;
        default:
          if (next_ == items_.size()) return false;
          write_field(e, items_[next_++]);
          ++i;
          break;
      }
    }
    return true;
  }

  void write_field(const LayoutElement& e, const FormItem& item) {
    const int w = std::clamp(e.width, 0, kLineLength);
    std::array<char, kLineLength> field;
    std::span<char> f(field.data(), static_cast<std::size_t>(w));
    std::fill(f.begin(), f.end(), ' ');
    // A double goes into either kind of fixed-point field.
    const ElementKind field_takes =
        e.kind == ElementKind::fixed_or_exponent ? ElementKind::fixed : e.kind;
    if (item.kind != field_takes) {
      std::fill(f.begin(), f.end(), '*');  // an item of another kind cannot be shown
    } else if (e.kind == ElementKind::text) {
      const std::size_t len = item.text.size();
      if (static_cast<std::size_t>(w) > len) {
        std::memcpy(field.data() + (w - len), item.text.data(), len);
      } else {
        std::memcpy(field.data(), item.text.data(), w);
      }
    } else if (e.kind == ElementKind::integer) {
      std::array<char, 16> digits;
      auto r = std::to_chars(digits.data(), digits.data() + digits.size(), item.integer);
      const int n = static_cast<int>(r.ptr - digits.data());
      if (n > w) {
        std::fill(f.begin(), f.end(), '*');
      } else {
        std::memcpy(field.data() + (w - n), digits.data(), n);
      }
    } else if (e.kind == ElementKind::fixed_or_exponent) {
      fixed_or_exponent_field_text(item.real, e.decimals, f);
    } else {
      fixed_field_text(item.real, e.decimals, f);
    }
    for (int k = 0; k < w; ++k) {
      const int col = column_ + k;
      if (col < kLineLength) record_[col] = field[k];
    }
    column_ = std::min(column_ + w, kColumnCeiling);
    furthest_ = std::max(furthest_, std::min(column_, kLineLength));
    ++fields_written_;
  }

  void begin_record() {
    record_.fill(' ');
    column_ = 0;
    furthest_ = 0;
  }

  void write_record() {
    PUTLINE(destination_, std::string_view(record_.data(), static_cast<std::size_t>(furthest_)));
  }

  Unit destination_;
  Layout layout_;
  std::span<const FormItem> items_;
  std::size_t next_ = 0;
  std::array<char, kLineLength> record_;
  int column_ = 0;
  int furthest_ = 0;
  int fields_written_ = 0;
};

}  // namespace

void WRITEFORM(Unit destination, Layout layout, std::span<const FormItem> items) {
  FormWriter(destination, layout, items).run();
}

void WRITEFORM(Unit destination, Layout layout, std::initializer_list<FormItem> items) {
  WRITEFORM(destination, layout, std::span<const FormItem>(items.begin(), items.size()));
}

}  // namespace flexfit::textio
