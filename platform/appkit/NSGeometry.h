#pragma once
/// Points, sizes and rectangles of the window layer, in GTK's logical pixels.

/// A coordinate or length.
typedef double CGFloat;

/// A width and a height.
struct NSSize {
  CGFloat width = 0;
  CGFloat height = 0;
};

/// A position.
struct NSPoint {
  CGFloat x = 0;
  CGFloat y = 0;
};

/// A position and a size.
struct NSRect {
  NSPoint origin;
  NSSize size;
};

/// An NSSize from its two lengths.
inline NSSize NSMakeSize(CGFloat width, CGFloat height) { return NSSize{width, height}; }
/// An NSRect from its origin and size.
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return NSRect{NSPoint{x, y}, NSSize{width, height}};
}
