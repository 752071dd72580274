# Writes the CD's checksum list, SHA256SUMS in its root, over every disk
# image below images/: run after the images are made, whatever made them.
#   cmake -DCD=<cd folder> -P checksums.cmake
file(GLOB_RECURSE images RELATIVE ${CD} ${CD}/images/*.img)
list(SORT images)
set(text "")
foreach(image IN LISTS images)
  file(SHA256 ${CD}/${image} hash)
  string(APPEND text "${hash}  ${image}\n")
endforeach()
file(WRITE ${CD}/SHA256SUMS.new "${text}")
file(RENAME ${CD}/SHA256SUMS.new ${CD}/SHA256SUMS)
