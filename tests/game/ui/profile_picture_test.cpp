// Arena profile pictures: the address an uploaded id may form, the bytes that may be decoded,
// and the download from a real HTTP server with the placeholder kept on every failure.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/profile_picture.h"

namespace vt {
namespace {

// The explicit length is required because the data holds zero bytes: built from the bare literal,
// the string would end at the first of them, after 8 bytes instead of 70.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00"
    "\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60\xf8\x5f\x0f\x00\x02\x87\x01\x80\xeb\x47"
    "\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

// The same header claiming a picture 20000 pixels a side.
std::string HugePng() {
  std::string b = kPng;
  // PNG stores width in bytes 16 to 19 and height in bytes 20 to 23, high byte first. The upper
  // two bytes of each are already zero, so writing 0x4e20 into the lower two gives 20000.
  b[18] = 0x4e, b[19] = 0x20, b[22] = 0x4e, b[23] = 0x20;
  return b;
}

// An empty string is the refusal value: Url returns it for an id that could change the path or
// query as well as for a missing host.
TEST(ProfilePicture, OnlyAPlainNumericIdFormsAnAddress) {
  struct Case {
    const char* id;
    const char* url;
  } cases[] = {
      {"1234567", "https://graph.example/1234567/picture?type=square"},
      {"", ""},
      {"../admin", ""},
      {"12/../34", ""},
      {"123?x=1", ""},
      {"123456789012345678901234567890123", ""},  // longer than any real id
  };
  for (const Case& c : cases) EXPECT_EQ(ProfilePicture::Url("https://graph.example", c.id), c.url) << c.id;
  EXPECT_EQ(ProfilePicture::Url("", "123"), "") << "no host configured: no download";
}

TEST(ProfilePicture, DecodesOnlyPngOrJpegOfSaneSizeWithinTheByteCap) {
  EXPECT_NE(ProfilePicture::Decode("t/ok", kPng, 1024), nullptr);
  // The picture is 70 bytes long, so the same data that passes under a cap of 1024 must fail under
  // 60.
  EXPECT_EQ(ProfilePicture::Decode("t/capped", kPng, 60), nullptr) << "more bytes than allowed";
  // These are also only 70 bytes, well under the cap, so the claimed size alone has to cause the
  // refusal.
  EXPECT_EQ(ProfilePicture::Decode("t/huge", HugePng(), 1024), nullptr) << "refused from the header";
  EXPECT_EQ(ProfilePicture::Decode("t/text", "<svg xmlns='http://www.w3.org/2000/svg'/>", 1024), nullptr);
  EXPECT_EQ(ProfilePicture::Decode("t/empty", "", 1024), nullptr);
  // A JPEG whose frame header claims 5000 × 5000.
  const std::string jpeg("\xff\xd8\xff\xc0\x00\x11\x08\x13\x88\x13\x88\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21);
  // At 21 bytes the cap cannot be the reason either; the value 0x1388, present twice in the
  // literal, is 5000.
  EXPECT_EQ(ProfilePicture::Decode("t/bigjpeg", jpeg, 1024), nullptr);
}

// Five images start loading, one per outcome, and are checked twice: before any tick, when all
// must show the placeholder, and after the downloads end, when just the good one may have changed.
TEST(ProfilePicture, ADownloadedPictureReplacesThePlaceholderAndAFailureKeepsIt) {
  Application app;
  app.AddSystem(&MainThreadQueue::Shared());
  app.GetWorld().CreateScene("Test");
  httplib::Server server;
  server.Get("/111/picture", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPng, "image/png"); });
  server.Get("/222/picture", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.Get("/333/picture", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(HugePng(), "image/png");
  });
  server.Get("/444/picture", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(400000, 'x'), "image/png");
  });
  // Binding before the thread starts makes the port known here. The listening call blocks until
  // the server is stopped, so it needs a thread of its own.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  const std::string host = "http://127.0.0.1:" + std::to_string(port);

  auto image = [](const char* name) {
    Node* n = Node::Create(name);
    n->AddComponent<RectTransform>();
    return n->AddComponent<Image>();
  };
  Image* ok = image("ok");
  Image* missing = image("missing");
  Image* huge = image("huge");
  Image* long_ = image("long");
  Image* none = image("none");
  ProfilePicture::Load("111", ok, host);
  ProfilePicture::Load("222", missing, host);
  ProfilePicture::Load("333", huge, host);
  ProfilePicture::Load("444", long_, host);
  // An empty id forms no address, so this image has nothing to wait for and simply keeps the
  // placeholder.
  ProfilePicture::Load("", none, host);
  Sprite* placeholder = ProfilePicture::Placeholder();
  ASSERT_NE(placeholder, nullptr);
  for (Image* i : {ok, missing, huge, long_, none}) EXPECT_EQ(i->sprite, placeholder) << "shown at once";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The deadline turns a download that never finishes into a failed InFlight check instead of a
  // test that hangs.
  while (ProfilePicture::InFlight() > 0 && std::chrono::steady_clock::now() < end) {
    MainThreadQueue::Shared().WaitForWork(std::chrono::milliseconds(5));
    app.Tick(1.f / 60);
  }
  EXPECT_EQ(ProfilePicture::InFlight(), 0);
  ASSERT_NE(ok->sprite, nullptr);
  EXPECT_NE(ok->sprite, placeholder);
  // The served picture is one pixel wide, which shows that the sprite came from the download.
  EXPECT_EQ(ok->sprite->PixelSize().x, 1);
  for (Image* i : {missing, huge, long_, none}) EXPECT_EQ(i->sprite, placeholder) << i->GetNode()->Name();
  ProfilePicture::Shutdown();
  server.stop();
  // The join has to follow the stop, because the thread returns only once the server has stopped
  // listening.
  thread.join();
}

}  // namespace
}  // namespace vt
