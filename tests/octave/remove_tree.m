## Removes a folder the tests made and everything in it, if it is still
## there: what a test file's onCleanup calls when its tests are done.
function remove_tree (folder)
  if (isfolder (folder))
    confirm_recursive_rmdir (false, "local");
    rmdir (folder, "s");
  endif
endfunction
