/*
 * Edits the player's display name and keeps it in the preferences. Opening fills the field with
 * the current name; each change is then sanitised and measured, which decides whether the enabled
 * or the disabled OK button shows. Confirm, reached from OK or Return, checks the text once more,
 * stores it, closes the popup and then tells the listeners before saving.
 */
#include "game/ui/name_change_popup.h"

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/core/extensions.h"
#include "game/online/online_services.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"

namespace vt {

namespace {
constexpr const char* kNameKey = "challengeName";

// Characters of a UTF-8 text: every byte that does not continue a code point.
int CodePoints(std::string_view s) {
  int n = 0;
  // Continuation bytes have the form 10xxxxxx, which the mask reduces to 0x80. A two-byte letter
  // such as é therefore counts once.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}
}  // namespace

void NameChangePopup::Bind(const Layout& layout) {
  Node* field = layout.Find("Panel/Name Field");
  nameChangeField = field->AddComponent<InputField>();
  nameChangeField->textComponent = layout.Get<Text>("Panel/Name Field/Text");
  nameChangePlaceholder = layout.Get<Text>("Panel/Name Field/Placeholder");
  nameChangeField->placeholder = nameChangePlaceholder;
  nameChangeOkButton = layout.Get<Button>("Panel/Ok Button");
  nameChangeOkButtonDisabled = layout.Get<Button>("Panel/Ok Button Disabled");
  // This button only stands in for OK while the name has a wrong length; exactly one of the two is
  // active after each change.
  nameChangeOkButtonDisabled->interactable = false;
  nameChangeBackButton = layout.Get<Button>("Panel/Back Button");
  nameChangeField->onValueChanged.Subscribe([this](const std::string& input) { OnNameChangeInputChanged(input); });
  nameChangeOkButton->onClick.Subscribe([this] { Confirm(); });
  nameChangeBackButton->onClick.Subscribe([] { MenuController::HideMenu<NameChangePopup>(); });
}

std::string NameChangePopup::CurrentName() {
  if (TankPrefs::IsInitialized() && TankPrefs::HasKey(kNameKey)) return TankPrefs::GetString(kNameKey);
  return OnlineServices::GameServices().LocalUserName();
}

bool NameChangePopup::IsValidLength(std::string_view sanitised) const {
  const int length = CodePoints(sanitised);
  return length >= nameChangeLengthMin && length <= nameChangeLengthMax;
}

void NameChangePopup::OnEnable() {
  const std::string name = CurrentName();
  if (!name.empty()) nameChangePlaceholder->text = name;
  nameChangeField->SetText(name);
  // Called directly so that the OK buttons are right on opening, whether or not SetText raises the
  // change event.
  OnNameChangeInputChanged(name);
  nameChangeField->Focus();
}

void NameChangePopup::OnNameChangeInputChanged(const std::string& input) {
  const std::string sanitised = Utilities::SanitizeInput(input);
  // Writing back only a changed text stops this handler and SetText from triggering each other
  // without end.
  if (sanitised != input) nameChangeField->SetText(sanitised);
  const bool valid = IsValidLength(sanitised);
  nameChangeOkButton->GetNode()->SetActive(valid);
  nameChangeOkButtonDisabled->GetNode()->SetActive(!valid);
}

void NameChangePopup::Update() {
  // The active OK button doubles as the flag for a valid name.
  if (Input::GetKeyDown(Key::Return) && nameChangeOkButton->GetNode()->ActiveSelf()) Confirm();
}

void NameChangePopup::Confirm() {
  const std::string name = Utilities::SanitizeInput(nameChangeField->GetText());
  // A name that fails here is not stored, but the popup still closes and the save below still
  // happens.
  const bool store = !name.empty() && IsValidLength(name) && TankPrefs::IsInitialized();
  if (store) TankPrefs::SetString(kNameKey, name);
  MenuController::HideMenu<NameChangePopup>();
  // Raised after the name is stored, so a listener that calls CurrentName gets the new one.
  if (store) nameChanged.Invoke();
  if (TankPrefs::IsInitialized()) TankPrefs::Save();
  PlayerDataManager::SaveToCloudOnNextInterval = true;
}

}  // namespace vt
