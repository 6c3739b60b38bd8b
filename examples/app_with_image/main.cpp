// app_with_image: creates an application on a Clarid server and uploads its image, with
// the user's credentials, then prints the new application's token.
//
//   CLARID_USER=admin CLARID_PASSWORD=secret app_with_image https://push.example.org/
//       backups logo.png
//
// The credentials come from the environment so that they do not show in the process list.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <clarid/clarid.hpp>

namespace {

std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Says what went wrong and what may help, by the error's status and kind, never by its
// text: the text is for people.
int report(const clarid::ErrorValue& error) {
  std::cerr << error.Error() << "\n";
  using clarid::ErrorKind;
  switch (error.Kind()) {
    case ErrorKind::kConnectionRefused:
    case ErrorKind::kHostUnreachable:
    case ErrorKind::kNameNotResolved:
    case ErrorKind::kTlsFailure:
      std::cerr << "nothing was sent: the same call may be tried again\n";
      return 1;
    case ErrorKind::kTimeout:
    case ErrorKind::kAnswerLost:
      std::cerr << "the server may have acted on the request: look before trying again\n";
      return 1;
    default:
      break;
  }
  if (const auto* refused = error.As<clarid::client::application::CreateAppUnauthorized>()) {
    std::cerr << "the server refused the user (" << refused->Payload->ErrorDescription
              << "): check CLARID_USER and CLARID_PASSWORD\n";
  } else if (error.StatusCode() == 404) {
    std::cerr << "the application is gone\n";
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " <server-url> <application-name> <image-file>\n"
              << "  as the user CLARID_USER with CLARID_PASSWORD\n";
    return 2;
  }
  auto url = clarid::ParseURLReference(argv[1]);
  if (!url) {
    std::cerr << "invalid url " << argv[1] << ": " << url.error().Error() << "\n";
    return 1;
  }
  auto server = clarid::NewClient(*url, clarid::http::MakeHttpClient());
  auto user =
      clarid::auth::BasicAuth(fromEnvironment("CLARID_USER"), fromEnvironment("CLARID_PASSWORD"));

  auto app = std::make_shared<clarid::model::Application>();
  app->Name = argv[2];
  auto create = clarid::client::application::NewCreateAppParams();
  create.WithBody(app);
  auto created = server->Application->CreateApp(&create, user);
  if (!created) return report(created.error());

  // The caller opens the stream and hands it over; the upload reads it as the connection
  // takes the bytes and closes it, whatever the outcome. Only when the call fails before
  // sending (a folder, say) is it still open, and still ours.
  auto image = clarid::transport::OpenFile(argv[3]);
  if (!image) return report(image.error());
  auto upload = clarid::client::application::NewUploadAppImageParams();
  upload.WithID(static_cast<std::int64_t>(created->Payload->ID)).WithFile(*image);
  auto uploaded = server->Application->UploadAppImage(&upload, user);
  if (!uploaded) return report(uploaded.error());

  std::cout << "application " << uploaded->Payload->ID << " with image " << uploaded->Payload->Image
            << ", token " << uploaded->Payload->Token << "\n";
  return 0;
}
