#pragma once

#include "mail/mime/message.hpp"

// Neither answer is safe to show before it is sanitised.
namespace plivet::images {

// The parts of the HTML body as one text, its plain text and loose pictures included.
std::string build_body_html(const mime::Message& message);

// Replaces the cid: addresses with the mail's own pictures.
std::string inline_cid_images(std::string_view html, const mime::Message& message);

}  // namespace plivet::images
