#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/node.h"

namespace vt {

class Scene;

/// A fault in a layout file, naming the file and the node ("assets/ui/results.json: node
/// "GameEndMenu/Adventure/Coins": unknown key "colour"").
class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A screen built from its layout file under assets/ui (the format is described in
/// assets/ui/README.md): a tree of named rectangles with images, texts by localisation term,
/// buttons and canvases, styles and templates shared by name. The whole file is checked
/// before a node is made, so a fault throws LayoutError and builds nothing. Code finds the
/// nodes by their path of names below the root and binds behaviour to them.
class Layout {
 public:
  /// Builds assets/ui/<screen>.json under `parent` (a root object of the current scene when
  /// null).
  static Layout Build(std::string_view screen, Node* parent);
  /// Builds from JSON text; `file` names it in errors.
  static Layout BuildFromText(std::string_view file, const std::string& json, Node* parent);

  Node* Root() const { return root_; }
  /// A node by its path of names below the root ("Adventure/Coins/Text"); "" is the root.
  /// Throws LayoutError when there is none, since code and file have drifted apart.
  Node* Find(std::string_view path) const;
  /// The component of type T on the node at `path`; throws LayoutError when it is missing.
  template <typename T>
  T* Get(std::string_view path) const {
    Node* n = Find(path);
    if (auto* c = n->GetComponent<T>()) return c;
    throw LayoutError(file_ + ": node \"" + std::string(path) + "\" lacks the component the code binds to");
  }

 private:
  Layout(std::string file, Node* root) : file_(std::move(file)), root_(root) {}
  std::string file_;
  Node* root_ = nullptr;
};

}  // namespace vt
