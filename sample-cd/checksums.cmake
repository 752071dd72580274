# Writes the CD's checksum list, MD5SUMS in its root, over every disk image
# below images/: run after the images are made, whatever made them. MD5SUMS
# is a plain ISO 9660 name (8.3), so the CD image carries it as it is.
#   cmake -DCD=<cd folder> -P checksums.cmake
file(GLOB_RECURSE images RELATIVE ${CD} ${CD}/images/*.img)
list(SORT images)
set(text "")
foreach(image IN LISTS images)
  file(MD5 ${CD}/${image} hash)
  string(APPEND text "${hash}  ${image}\n")
endforeach()
file(WRITE ${CD}/MD5SUMS.new "${text}")
file(RENAME ${CD}/MD5SUMS.new ${CD}/MD5SUMS)
