// What the document model's files share.
#pragma once

#include <initializer_list>
#include <string_view>

namespace web {
class Element;
}

namespace web::detail {

// An HTML element (not one of another namespace) with one of the names.
bool IsHtml(const Element& e, std::initializer_list<std::string_view> set);

}  // namespace web::detail
