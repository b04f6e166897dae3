"""Type stubs of vesk.dask."""

import os
from typing import Any, Iterable, Union

import dask.dataframe as dd
import pandas as pd

PathsOrGlob = Union[str, os.PathLike[str], Iterable[Union[str, os.PathLike[str]]]]

def meta(table: str) -> pd.DataFrame: ...
def read_partition(
    paths: list[str], table: str, sections: Any, engine: Any, errors: str
) -> pd.DataFrame: ...
def read_beatmaps(
    paths_or_glob: PathsOrGlob,
    table: str = ...,
    files_per_partition: int = ...,
    sections: Any = ...,
    engine: Any = ...,
    errors: str = ...,
) -> dd.DataFrame: ...
