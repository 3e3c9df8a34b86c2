%JOIN_PATH  A folder and a name within it, as one path.
%
%   path = join_path (folder, name)
%
%   As fullfile (folder, name) for one name, but on bytes: Octave's
%   fullfile refuses text that is not valid UTF-8, such as a Latin-1 name.

function path = join_path (folder, name)
  if (isempty (folder))
    path = name;
  elseif (any (folder(end) == ['/' filesep]))
    path = [folder name];
  else
    path = [folder filesep name];
  end
end
