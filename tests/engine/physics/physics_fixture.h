/*
 * Gives physics tests a ready world, helpers that build boxes and balls, and a component that
 * records contacts. Nodes made by the helpers go into the scene created in the constructor, and
 * Run then advances game time so that contact callbacks arrive in the log.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace vt::test {

/// A real application with a physics world, stepped headless at 60 frames per second.
class PhysicsTest : public ::testing::Test {
 protected:
  // Declaration order matters: physics and driver are constructed from app, and they are destroyed
  // before it.
  Application app;
  Physics2D physics{app};
  HeadlessDriver driver{app};

  PhysicsTest() { app.GetWorld().CreateScene("Test"); }

  static int L(const char* name) {
    int layer = LayerMask::NameToLayer(name);
    // An unknown layer name records a failure but the negative value is still returned. ASSERT
    // cannot be used here because the function returns a value.
    EXPECT_GE(layer, 0) << name;
    return layer;
  }

  Node* Box(const std::string& name, Vec2 pos, Vec2 size, RigidbodyType2D type, const char* layer = "Default",
            Node* parent = nullptr) {
    Node* n = Node::Create(name, parent);
    n->SetLayer(L(layer));
    n->SetPosition({pos, 0});
    // A static box gets a collider and no Rigidbody2D, so contacts with it report a null
    // rigidbody.
    if (type != RigidbodyType2D::Static) n->AddComponent<Rigidbody2D>()->SetBodyType(type);
    n->AddComponent<BoxCollider2D>()->SetSize(size);
    return n;
  }

  Node* Ball(const std::string& name, Vec2 pos, float radius, const char* layer = "Default", Node* parent = nullptr) {
    Node* n = Node::Create(name, parent);
    n->SetLayer(L(layer));
    n->SetPosition({pos, 0});
    n->AddComponent<Rigidbody2D>();
    n->AddComponent<CircleCollider2D>()->SetRadius(radius);
    return n;
  }

  /// Steps whole frames until `seconds` of game time have passed.
  void Run(float seconds) { driver.RunSeconds(seconds); }

  static Vec2 Pos(const Node* n) { return {n->Position().x, n->Position().y}; }
};

/// Writes down every contact callback its node receives, in order.
class ContactLog : public Component {
 public:
  struct Entry {
    std::string what;
    std::string other;
    // A copy of the callback's data, but the collider, body and node pointers in it are only
    // usable while those objects live.
    Collision2D collision;
  };
  std::vector<Entry> entries;

  int Count(const std::string& what) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& e : entries) n += e.what == what;
    return n;
  }

  void OnCollisionEnter2D(const Collision2D& c) override { Add("CollisionEnter", c.collider, c); }
  void OnCollisionStay2D(const Collision2D& c) override { Add("CollisionStay", c.collider, c); }
  void OnCollisionExit2D(const Collision2D& c) override { Add("CollisionExit", c.collider, c); }
  void OnTriggerEnter2D(Collider2D* o) override { Add("TriggerEnter", o, {}); }
  void OnTriggerStay2D(Collider2D* o) override { Add("TriggerStay", o, {}); }
  void OnTriggerExit2D(Collider2D* o) override { Add("TriggerExit", o, {}); }

 private:
  void Add(const char* what, Collider2D* other, const Collision2D& c) {
    // The name is copied now, so it stays readable after the other node is destroyed. A missing
    // collider or node is logged as "?".
    entries.push_back({what, other && other->GetNode() ? other->GetNode()->Name() : "?", c});
  }
};

}  // namespace vt::test
