#!/bin/bash
# Indexes a scan on a Slurm cluster: each task of the job array runs xelmor-scan on one
# interleaved slice of the image list (--chunk TASK/TASKS) with the task's CPUs as threads, all
# writing into one results folder on a file system that every node sees.
#
#   sbatch --array=0-15 scripts/xelmor-scan.sbatch PATTERN.ptn @images.txt --image-width MM \
#       --out DIR [--refine LIST] [--index-peaks N] [--match-mm R]
#
# The array's task ids must be one range of consecutive numbers (a limit such as 0-99%10 is
# fine). Submitting the same command again indexes only what cancelled or failed tasks left;
# the last task to end leaves DIR/orientations.csv complete (xelmor-scan --summary DIR rebuilds
# it). The program is $XELMOR_SCAN when set (sbatch passes the environment on), else
# xelmor-scan from the PATH.
#SBATCH --job-name=xelmor-scan
#SBATCH --array=0-15
#SBATCH --cpus-per-task=4
#SBATCH --output=xelmor-scan-%A_%a.log
set -euo pipefail

first=${SLURM_ARRAY_TASK_MIN:?submit this script as a job array: sbatch --array=0-N ...}
last=${SLURM_ARRAY_TASK_MAX:?submit this script as a job array: sbatch --array=0-N ...}
tasks=${SLURM_ARRAY_TASK_COUNT:?submit this script as a job array: sbatch --array=0-N ...}
if [ $((last - first + 1)) -ne "$tasks" ]; then
    echo "xelmor-scan.sbatch: the array's task ids must be consecutive (such as --array=0-15)." >&2
    exit 2
fi
exec "${XELMOR_SCAN:-xelmor-scan}" "$@" \
    --chunk "$((SLURM_ARRAY_TASK_ID - first))/$tasks" --jobs "${SLURM_CPUS_PER_TASK:-1}"
