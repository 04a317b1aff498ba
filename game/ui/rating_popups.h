#pragma once
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;

/// "Do you like the game?" (shown by the garage's prompt check). Yes leads to the store
/// rating, no to the feedback question; either way it is asked only once.
class RatingPopup : public Menu<RatingPopup> {
 public:
  Button* ratingYesButton = nullptr;
  Button* ratingNoButton = nullptr;
  void Bind(const Layout& layout);
  void OnEnable() override;
};

/// "Rate us in the store?": yes opens the store page.
class AndroidRatingPopup : public Menu<AndroidRatingPopup> {
 public:
  Button* androidRatingYesButton = nullptr;
  Button* androidRatingNoButton = nullptr;
  void Bind(const Layout& layout);
};

/// "Tell us what to do better?": e-mail opens a new mail to the support address.
class CancelRatingPopup : public Menu<CancelRatingPopup> {
 public:
  Button* cancelRatingEmailButton = nullptr;
  Button* cancelRatingCancelButton = nullptr;
  void Bind(const Layout& layout);
};

}  // namespace vt
