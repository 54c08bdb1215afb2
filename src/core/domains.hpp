#pragma once

#include <span>

#include "core/email.hpp"

// The senders that Plivet knows by their domain.
namespace plivet::rules {

using DomainTable = std::span<const std::string_view>;

extern const DomainTable job_platform_domains;
extern const DomainTable staffing_agency_domains;
extern const DomainTable social_network_domains;

// Whether the domain is in the table or lies under one of its entries.
bool domain_in(std::string_view domain, DomainTable table);

// Anyone can have an address there, so it never stands for a company. A leading "@" is ignored.
bool is_free_mail_domain(std::string_view domain);

// The protected brands are those that fraudsters imitate: banks, the tax office, the post.
bool is_protected_brand_domain(std::string_view domain);
// The name of the protected brand that the sender claims to be, from a domain that is not the brand's.
std::optional<std::string_view> impersonation(const EmailMessage& email);

}  // namespace plivet::rules
